export type { Credentials } from '../api/clients';
export * from './AuthProvider';
export * from './events';
export * from './SignInScreen';
export * from './session';
export * from './sessionStore';
