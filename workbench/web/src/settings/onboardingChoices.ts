/**
 * The first-run onboarding's choices and what is kept of them: which AI assistants the user
 * picked (in the order picked), their role, and that the onboarding was seen.
 */
import { pageStorage, writeStoredText } from '../library/browserStorage';

export const ONBOARDING_SEEN_KEY = 'tovik_onboarding_seen_v1';
export const AI_TOOLS_KEY = 'tovik_ai_tools_v1';
export const ROLE_KEY = 'tovik_role_v1';

export const ASSISTANTS = [
  { key: 'chatgpt', name: 'ChatGPT', tip: 'Ask for "a single self-contained HTML file". Copy the code block, then paste it here.' },
  { key: 'gemini', name: 'Gemini', tip: 'Use Canvas, or ask for one HTML file with everything inline. Copy it, then paste here.' },
  { key: 'grok', name: 'Grok', tip: 'Ask for "a single-file HTML app". Copy the code block, then paste here.' },
  { key: 'claude', name: 'Claude', tip: 'Ask for an HTML page, or a single React component. Copy it, then paste here.' },
] as const;
export type AssistantKey = (typeof ASSISTANTS)[number]['key'];

export const ROLES = [
  { key: 'founder', label: 'Founder' },
  { key: 'investor', label: 'Investor' },
  { key: 'analyst', label: 'Analyst / Finance' },
  { key: 'consultant', label: 'Consultant' },
  { key: 'operator', label: 'Operator / PM' },
  { key: 'sales', label: 'Sales / Marketing' },
  { key: 'educator', label: 'Educator / Teacher' },
  { key: 'designer', label: 'Designer' },
  { key: 'developer', label: 'Developer / Engineer' },
  { key: 'researcher', label: 'Researcher / Academic' },
  { key: 'student', label: 'Student' },
  { key: 'other', label: 'Something else' },
] as const;
export type RoleKey = (typeof ROLES)[number]['key'];

/** True unless the seen flag is missing; a storage failure counts as seen. */
export function onboardingSeen(): boolean {
  try {
    return pageStorage().getItem(ONBOARDING_SEEN_KEY) === '1';
  } catch {
    return true;
  }
}

/** Adds the assistant at the end of the picks, or takes it out. */
export function togglePick(picked: readonly AssistantKey[], key: AssistantKey): AssistantKey[] {
  return picked.includes(key) ? picked.filter((k) => k !== key) : [...picked, key];
}

/** The tips shown on the last step: the picked assistants in table order, or all of them. */
export function tipsFor(picked: readonly AssistantKey[]) {
  return picked.length === 0 ? [...ASSISTANTS] : ASSISTANTS.filter((assistant) => picked.includes(assistant.key));
}

/** Keeps the answers and the seen flag; write failures are ignored. */
export function storeOnboardingAnswers(picked: readonly AssistantKey[], role: RoleKey | null): void {
  writeStoredText(AI_TOOLS_KEY, JSON.stringify(picked));
  if (role !== null) writeStoredText(ROLE_KEY, role);
  writeStoredText(ONBOARDING_SEEN_KEY, '1');
}
