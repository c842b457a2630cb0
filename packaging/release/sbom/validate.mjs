// Fails unless each file named is a CycloneDX JSON document that the schema
// of the CycloneDX version it declares accepts, in the strict form (no
// unknown properties), as the CycloneDX library ships the schemas.
//
//   node validate.mjs SBOM...
import { readFileSync } from 'node:fs';
import { Validation } from '@cyclonedx/cyclonedx-library';

let failed = false;
for (const file of process.argv.slice(2)) {
  const text = readFileSync(file, 'utf8');
  const declared = JSON.parse(text)['specVersion'];
  const errors = await new Validation.JsonStrictValidator(declared).validate(text);
  if (errors === null) {
    console.log(`${file}: valid CycloneDX ${declared}`);
  } else {
    console.error(`${file}: not valid CycloneDX ${declared}:\n${JSON.stringify(errors, null, 2)}`);
    failed = true;
  }
}
if (process.argv.length < 3 || failed) {
  process.exit(1);
}
