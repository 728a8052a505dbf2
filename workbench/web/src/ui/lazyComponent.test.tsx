import { act, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { lazyComponent } from './lazyComponent';

describe('a lazy component', () => {
  it('shows the loaded component with its props', async () => {
    const Greeting = lazyComponent(async () => ({ name }: { name: string }) => <p>Hello {name}</p>);
    render(<Greeting name="Ada" />);
    expect(await screen.findByText('Hello Ada')).toBeTruthy();
  });

  it('leaves its place empty when its module cannot be loaded, and the page stays', async () => {
    const failing = Promise.reject(new Error('no module'));
    const Broken = lazyComponent<object>(() => failing);
    render(
      <main>
        <Broken />
        <p>still here</p>
      </main>,
    );
    // The failed load settles and the lazy part renders again.
    await act(() => failing.catch(() => undefined));
    expect(screen.getByRole('main').textContent).toBe('still here');
  });
});
