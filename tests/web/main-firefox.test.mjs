// The main path of the web game in Firefox (see main-path.mjs).
import { mainPath } from "./main-path.mjs";

mainPath("firefox");
