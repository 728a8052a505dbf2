/** Runs `run` with the localStorage getter itself throwing, as it does where storage is disabled. */
export function withStorageDisabled(run: () => void): void {
  const descriptor = Object.getOwnPropertyDescriptor(window, 'localStorage')!;
  Object.defineProperty(window, 'localStorage', {
    configurable: true,
    get() {
      throw new DOMException('The operation is insecure.', 'SecurityError');
    },
  });
  try {
    run();
  } finally {
    Object.defineProperty(window, 'localStorage', descriptor);
  }
}
