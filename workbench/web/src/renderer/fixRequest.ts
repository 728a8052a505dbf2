/** The text a user pastes into an AI chat to get a corrected version of a failing canvas. */
export function buildFixRequest(code?: unknown, error?: unknown): string {
  const errorText = error === undefined || error === null ? '' : String(error).trim();
  return [
    'The following single-file app fails to run in ZOQ Apps with this error:',
    '',
    // A blank error tells the assistant nothing; name it as unknown instead.
    errorText === '' ? 'Unknown error' : errorText,
    '',
    'Please return the complete, corrected version that fixes the error.',
    'Keep it as ONE self-contained file \u2014 a single React component or a full HTML page \u2014 and do not split it into multiple files or add a build step.',
    '',
    '--- CODE ---',
    code === undefined || code === null ? '' : String(code).trim(),
  ].join('\n');
}
