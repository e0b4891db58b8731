export { CardsTab } from './CardsTab';
