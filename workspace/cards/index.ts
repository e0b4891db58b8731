export { CardsTab } from './CardsTab';
export { ANSWER_QUEUED, applyAnswersLabel } from './rules';
