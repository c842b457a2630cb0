// Where the machine's browsers and drivers are: on PATH, or where an
// environment variable says.
import { accessSync, constants } from "node:fs";
import { delimiter, join } from "node:path";

// The first of `names` on PATH, or the path in the environment variable `variable`.
export function findProgram(variable, names) {
  if (process.env[variable]) {
    return process.env[variable];
  }
  for (const dir of (process.env.PATH ?? "").split(delimiter)) {
    for (const name of names) {
      try {
        accessSync(join(dir, name), constants.X_OK);
        return join(dir, name);
      } catch {
        // not in this folder
      }
    }
  }
  throw new Error(`none of ${names.join(", ")} on PATH (or in ${variable})`);
}
