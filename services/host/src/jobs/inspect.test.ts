import { describe, expect, it } from 'vitest';
import { inspectJob } from './inspect';

describe('offline inspection', () => {
  it('maps domains, capabilities, screens, endpoints and tables from the files it reads', () => {
    const { output } = inspectJob.offline({
      projectName: 'Shop',
      files: [
        'README.md',
        'src/billing/invoices.ts',
        'src/billing/index.ts',
        'src/billing/invoices.test.ts',
        'src/web/pages/checkout.tsx',
        'src/web/pages/cart/index.tsx',
        'db/schema.sql',
        'node_modules/x/index.js',
      ],
      sources: [
        { name: 'README.md', text: '# Shopfront\n\nSells handmade goods online. More later.\n' },
        { name: 'src/billing/invoices.ts', text: "router.post('/invoices', create)" },
        { name: 'db/schema.sql', text: 'create table if not exists "invoices" (id int);' },
      ],
    });
    expect(output.domains.map((domain) => [domain.id, domain.capabilities.map((c) => c.id)])).toEqual([
      ['billing', ['capability:invoices']],
      ['web', ['capability:checkout']],
    ]);
    expect(output.screens.map((screen) => screen.id)).toEqual(['screen:checkout', 'screen:cart']);
    expect(output.architectureMd).toContain('`POST /invoices (src/billing/invoices.ts)`');
    expect(output.architectureMd).toContain('table `invoices`');
    expect(output.drafts.business).toContain('# Shopfront\n\nSells handmade goods online.');
    expect(output.drafts.ux).toContain('- [ ] Which journey matters most to users?');
  });
});
