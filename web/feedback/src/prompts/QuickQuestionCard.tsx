import { useEffect, useRef, useState } from 'react';
import type { Assumption, AssumptionAnswer } from './useAssumptions';

interface Props {
  assumption: Assumption | null;
  onRespond(answers: AssumptionAnswer[]): void;
  onDismiss(): void;
}

export function QuickQuestionCard({ assumption, onRespond, onDismiss }: Props) {
  const [index, setIndex] = useState(0);
  const [answers, setAnswers] = useState<AssumptionAnswer[]>([]);
  const [text, setText] = useState('');
  const [shown, setShown] = useState(false);
  const [thanked, setThanked] = useState(false);
  const handed = useRef(false);

  useEffect(() => {
    setIndex(0);
    setAnswers([]);
    setText('');
    setThanked(false);
    handed.current = false;
    setShown(false);
    if (!assumption) return;
    const timer = setTimeout(() => setShown(true), 60);
    return () => clearTimeout(timer);
  }, [assumption]);

  useEffect(() => {
    if (!thanked) return;
    const fade = setTimeout(() => setShown(false), 2000);
    const done = setTimeout(onDismiss, 2200);
    return () => {
      clearTimeout(fade);
      clearTimeout(done);
    };
  }, [thanked, onDismiss]);

  if (!assumption) return null;
  const questions = assumption.questions;
  const question = questions[index];

  const answer = (value: string) => {
    if (!question) return;
    const next = [...answers, { question_id: question.id, answer: value }];
    setAnswers(next);
    setText('');
    if (index + 1 < questions.length) {
      setIndex(index + 1);
      return;
    }
    setThanked(true);
    if (!handed.current) {
      handed.current = true;
      onRespond(next);
    }
  };

  return (
    <div className={`cvf-card cvf-question${shown ? ' cvf-card-shown' : ''}`} data-corvel-feedback="true" role="dialog" aria-label="Quick question">
      <div className="cvf-question-header">
        <span>Quick question</span>
        <button type="button" className="cvf-link" style={{ color: '#fff' }} aria-label="Dismiss" onClick={onDismiss}>
          ×
        </button>
      </div>
      <div className="cvf-question-body">
        {thanked || !question ? (
          <div style={{ textAlign: 'center' }}>
            <div aria-hidden="true">🙏</div>
            <strong>Thanks for your input!</strong>
            <div className="cvf-muted">Your answer helps shape what we build next.</div>
          </div>
        ) : (
          <>
            {questions.length > 1 && <div className="cvf-muted">{`${index + 1} / ${questions.length}`}</div>}
            <div>{question.text}</div>
            {question.type === 'yes_no' && (
              <div className="cvf-row">
                <button type="button" className="cvf-button cvf-button-primary" onClick={() => answer('yes')}>Yes</button>
                <button type="button" className="cvf-button" onClick={() => answer('no')}>No</button>
                <button type="button" className="cvf-link" onClick={onDismiss}>Skip</button>
              </div>
            )}
            {question.type === 'scale' && (
              <div className="cvf-row">
                {[1, 2, 3, 4, 5].map((n) => (
                  <button key={n} type="button" className="cvf-button" onClick={() => answer(String(n))}>{n}</button>
                ))}
              </div>
            )}
            {question.type === 'multiple_choice' && (
              <div className="cvf-row">
                {(question.options ?? []).map((option) => (
                  <button key={option} type="button" className="cvf-button" onClick={() => answer(option)}>{option}</button>
                ))}
              </div>
            )}
            {question.type === 'free_text' && (
              <>
                <textarea className="cvf-textarea" rows={2} placeholder="Your answer…" value={text} maxLength={2000} onChange={(e) => setText(e.target.value)} />
                <div className="cvf-row">
                  <button type="button" className="cvf-button cvf-button-primary" disabled={text.trim() === ''} onClick={() => answer(text.trim())}>Submit</button>
                  <button type="button" className="cvf-link" onClick={onDismiss}>Skip</button>
                </div>
              </>
            )}
          </>
        )}
      </div>
    </div>
  );
}
