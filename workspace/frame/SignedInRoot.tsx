import { useQuery } from '@tanstack/react-query';
import { useApi } from '@tarvix/client/api';
import { queries, removeStore, storeKeys, useStoredValue, writeStore } from '@tarvix/client/cache';
import { ProjectFrame } from './ProjectFrame';
import { ProjectList } from './ProjectList';
import { WelcomeScreen } from './WelcomeScreen';

// Below the ApiProvider: a nameless user is asked for a name first, whatever
// project was open; then the open project, else the list.
export function SignedInRoot() {
  const { api } = useApi();
  const me = useQuery(queries.me(api));
  const projectId = useStoredValue(storeKeys.project);
  if (me.data?.name === '') return <WelcomeScreen me={me.data} />;
  if (projectId) {
    return (
      <ProjectFrame key={projectId} projectId={projectId} onSwitch={() => removeStore(storeKeys.project)} />
    );
  }
  return <ProjectList onOpen={(id) => writeStore(storeKeys.project, id)} />;
}
