import type { ReactNode } from 'react';
import { AnimatedEmoji } from '../emoji/AnimatedEmoji';
import { textSegments } from './textSegments';

/** A message text as plain and formatted pieces; line breaks and blank runs are kept by CSS. */
export function renderText(text: string, emojiSize = 22): ReactNode[] {
  return textSegments(text).map((segment, index) => {
    switch (segment.kind) {
      case 'plain':
        return segment.text;
      case 'emoji':
        return <AnimatedEmoji key={index} slug={segment.slug} size={emojiSize} />;
      case 'bold':
        return <strong key={index}>{segment.text}</strong>;
      case 'code':
        return <code key={index}>{segment.text}</code>;
      case 'mention':
        return (
          <span key={index} className="mention">
            {segment.text}
          </span>
        );
    }
  });
}
