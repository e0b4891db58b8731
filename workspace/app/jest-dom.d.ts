// Matchers of jest-dom (loaded by the shared test set-up) for the type checker.
import '@testing-library/jest-dom/vitest';
