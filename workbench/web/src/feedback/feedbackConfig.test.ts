import { afterEach, describe, expect, it, vi } from 'vitest';
import { workbenchFeedbackConfig } from './feedbackConfig';

afterEach(() => vi.restoreAllMocks());

describe('the workbench feedback configuration', () => {
  it.each([
    ['without the service settings', { serviceUrl: '', serviceKey: '' }, 'local-server'],
    ['with both service settings', { serviceUrl: 'https://feedback.example.test', serviceKey: `sb_publishable_${'k'.repeat(31)}` }, 'supabase'],
  ])('talks to the right service %s', (_name, settings, mode) => {
    vi.spyOn(console, 'info').mockImplementation(() => undefined);
    const config = workbenchFeedbackConfig(settings);
    expect(config.adapter.mode!()).toBe(mode);
    expect(config).toEqual({ adapter: config.adapter, projectId: 'quillo-desk', appVersion: '1.2.16', env: 'production', themeColor: '#ae3027' });
  });
});
