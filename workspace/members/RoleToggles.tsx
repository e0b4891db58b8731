import { ROLES, type RoleName, roleLabel, roleToggleDisabled, toggleRole } from './roles';

export interface RoleTogglesProps {
  roles: readonly RoleName[];
  onChange: (roles: RoleName[]) => void;
  disabled?: boolean;
  label?: string;
}

export function RoleToggles({ roles, onChange, disabled = false, label = 'Roles' }: RoleTogglesProps) {
  return (
    <fieldset aria-label={label} className="flex gap-1">
      {ROLES.map((role) => {
        const pressed = roles.includes(role);
        return (
          <button
            key={role}
            type="button"
            aria-pressed={pressed}
            disabled={roleToggleDisabled(roles, role, disabled)}
            onClick={() => onChange(toggleRole(roles, role))}
            className={`rounded border px-1.5 py-0.5 text-[11px] focus-visible:outline-2 focus-visible:outline-sky-500 disabled:cursor-not-allowed disabled:opacity-60 ${
              pressed
                ? 'border-sky-600 bg-sky-600 text-white dark:border-sky-500 dark:bg-sky-600'
                : 'border-zinc-300 text-zinc-600 hover:bg-zinc-100 dark:border-zinc-700 dark:text-zinc-300 dark:hover:bg-zinc-800'
            }`}
          >
            {roleLabel[role]}
          </button>
        );
      })}
    </fieldset>
  );
}
