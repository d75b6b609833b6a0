// The main path of the web game in Chromium (see main-path.mjs).
import { mainPath } from "./main-path.mjs";

mainPath("chromium");
