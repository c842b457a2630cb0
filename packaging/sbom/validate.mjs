// Fails unless each file named is a CycloneDX JSON document that its own
// specVersion's schema accepts, in the strict form (no unknown properties),
// as the CycloneDX library ships the schemas.
//
//   node validate.mjs SBOM...
import { readFileSync } from 'node:fs';
import { Validation } from '@cyclonedx/cyclonedx-library';

let failed = false;
for (const file of process.argv.slice(2)) {
  const text = readFileSync(file, 'utf8');
  const { specVersion } = JSON.parse(text);
  const errors = await new Validation.JsonStrictValidator(specVersion).validate(text);
  if (errors === null) {
    console.log(`${file}: valid CycloneDX ${specVersion}`);
  } else {
    console.error(`${file}: not valid CycloneDX ${specVersion}:\n${JSON.stringify(errors, null, 2)}`);
    failed = true;
  }
}
if (process.argv.length < 3 || failed) {
  process.exit(1);
}
