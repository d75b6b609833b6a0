// The main path of the web game in WebKit, the engine of every iPhone
// browser (see main-path.mjs). Its driver turns touch actions into mouse
// pointer events: the game takes them as its one touch all the same.
import { mainPath } from "./main-path.mjs";

mainPath("webkit");
