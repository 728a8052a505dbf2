// The feedback service key ends up in the page's embedded assets, readable by anyone who has the
// program. Only a publishable key may go there; a secret key would open the whole service.

const PUBLISHABLE_KEY = /^sb_publishable_[A-Za-z0-9_-]{31}$/;

/** Why `key` must not be built into the page, or null when it may (empty means no service). */
export function serviceKeyProblem(key) {
  const value = (key ?? '').trim();
  if (value === '' || PUBLISHABLE_KEY.test(value)) return null;
  return (
    'VITE_FEEDBACK_SERVICE_KEY must be the feedback service\'s publishable key ("sb_publishable_" and 31 letters, digits, "_" or "-"); ' +
    'it is embedded in the page, so a secret or service key must never be used.'
  );
}
