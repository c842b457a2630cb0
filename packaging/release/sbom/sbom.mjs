// Writes the release's SBOM, CycloneDX 1.5 JSON, to standard output: the
// release as the top component, each artifact with its SHA-256, and each
// runtime built into an artifact's program, as the Debian package it came
// from at its exact version, with the source package that holds its code as
// its ancestor (runtime-packages.txt of that artifact's build, written from
// what the link took). Nothing in it depends on when or where it is written,
// so the same release gives the same bytes, its serial number included.
//
//   node sbom.mjs VERSION SOURCE_DATE_EPOCH COMMIT ARTIFACT[=BUILD_DIR]...
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';

const [version, epoch, commit, ...artifactArgs] = process.argv.slice(2);
if (!version || !/^[0-9]+$/.test(epoch ?? '') || !/^[0-9a-f]{40}$/.test(commit ?? '')) {
  console.error('usage: node sbom.mjs VERSION SOURCE_DATE_EPOCH COMMIT ARTIFACT[=BUILD_DIR]...');
  process.exit(2);
}

// By the Debian source package that holds a runtime's code: what it is and
// its licence, as an SPDX expression, from the table of runtimes that the
// notices and the release check read too.
const runtimesTable = JSON.parse(readFileSync(new URL('../runtimes.json', import.meta.url), 'utf8'));
const runtimeKinds = runtimesTable.runtimes.map((runtime) => ({
  source: new RegExp(runtime.source), what: runtime.title, licence: runtime.spdxLicence,
}));

// Licences that all apply, as one SPDX expression: a choice among several
// (MIT OR NCSA) in brackets, since AND binds more tightly than OR.
const allOf = (licences) => [...new Set(licences)].map((licence) => (/ OR /.test(licence) ? `(${licence})` : licence))
  .join(' AND ');

// Every package is Debian 12's.
function debianPurl(name, packageVersion, architecture) {
  const encoded = encodeURIComponent(packageVersion);
  return `pkg:deb/debian/${encodeURIComponent(name)}@${encoded}?arch=${architecture}&distro=debian-12`;
}

// A name-based (version 5) UUID: the same name gives the same serial number.
function uuidFromName(name) {
  const urlNamespace = Buffer.from('6ba7b8119dad11d180b400c04fd430c8', 'hex');
  const bytes = createHash('sha1').update(urlNamespace).update(name).digest().subarray(0, 16);
  bytes[6] = (bytes[6] & 0x0f) | 0x50;
  bytes[8] = (bytes[8] & 0x3f) | 0x80;
  const hex = bytes.toString('hex');
  return `urn:uuid:${hex.slice(0, 8)}-${hex.slice(8, 12)}-${hex.slice(12, 16)}-${hex.slice(16, 20)}-${hex.slice(20)}`;
}

// Who maintains dvb-shift and where it lives, as packaging/maintainer says:
// the SBOM's supplier, and the release's website where it has one.
const maintainerFile = readFileSync(new URL('../../maintainer', import.meta.url), 'utf8');
const field = (name) => new RegExp(`^${name}: *(.*?) *$`, 'm').exec(maintainerFile)?.[1] ?? '';
const [, maintainerName, maintainerEmail] = /^(.+) <([^<>]+)>$/.exec(field('Maintainer')) ?? [];
if (!maintainerName) {
  throw new Error('packaging/maintainer gives no "Maintainer: NAME <ADDRESS>"');
}
const homepage = field('Homepage');
const supplier = { name: maintainerName, ...(homepage ? { url: [homepage] } : {}),
  contact: [{ name: maintainerName, email: maintainerEmail }] };

// dvb-shift's own licence, as LICENSE gives it.
const ownLicence = [{ license: { id: 'MIT' } }];

const runtimes = new Map();
const artifacts = [];
for (const arg of artifactArgs) {
  const [path, buildDir] = arg.split('=');
  const runtimeRefs = [];
  if (buildDir) {
    const lines = readFileSync(`${buildDir}/runtime-packages.txt`, 'utf8').split('\n').filter(Boolean);
    if (lines.length === 0) {
      throw new Error(`${buildDir}/runtime-packages.txt names no runtime`);
    }
    for (const line of lines) {
      // The licences, last, are SPDX expressions joined by "+", which may
      // hold spaces themselves (GPL-3.0-or-later WITH GCC-exception-3.1).
      const [name, packageVersion, source, sourceVersion, architecture, packagedBy, files, ...licenceWords] =
        line.split(' ');
      const linkedLicences = licenceWords.join(' ');
      const kind = runtimeKinds.find((candidate) => candidate.source.test(source));
      if (!kind || !packagedBy || !files) {
        throw new Error(`no licence known for the runtime package ${name} (source ${source})`);
      }
      const ref = debianPurl(name, packageVersion, architecture);
      const [packagedByName, packagedByVersion] = packagedBy.split('=');
      const sourceRef = debianPurl(source, sourceVersion, 'source');
      const properties = [
        { name: 'debian:source', value: source },
        { name: 'debian:source-version', value: sourceVersion },
      ];
      if (packagedByName !== source) {
        properties.push({ name: 'debian:packaged-by', value: `${packagedByName} ${packagedByVersion}` });
      }
      properties.push({ name: 'dvb-shift:linked-files', value: files.split(',').join(' ') });
      const existing = runtimes.get(ref);
      if (existing) {
        // One package in several programs: every file any link took.
        const linked = existing.properties.find((property) => property.name === 'dvb-shift:linked-files');
        const union = new Set([...linked.value.split(' '), ...files.split(',')]);
        linked.value = [...union].sort().join(' ');
      } else {
        runtimes.set(ref, {
          type: 'library',
          'bom-ref': ref,
          name,
          version: packageVersion,
          description: `${kind.what}, from the Debian source package ${source} ${sourceVersion}`,
          // The licences of the parts the link took, where the build read them.
          licenses: [{ expression: linkedLicences ? allOf(linkedLicences.split('+')) : kind.licence }],
          purl: ref,
          pedigree: {
            ancestors: [{ type: 'library', 'bom-ref': `${sourceRef}#${ref}`, name: source,
              version: sourceVersion, purl: sourceRef }],
          },
          properties,
        });
      }
      runtimeRefs.push(ref);
    }
  }
  const name = basename(path);
  artifacts.push({
    component: {
      type: 'file',
      'bom-ref': `artifact:${name}`,
      name,
      version,
      // Our own work, under our licence; each runtime in it carries its own.
      licenses: ownLicence,
      hashes: [{ alg: 'SHA-256', content: createHash('sha256').update(readFileSync(path)).digest('hex') }],
    },
    runtimeRefs: [...new Set(runtimeRefs)].sort(),
  });
}

const byRef = (a, b) => (a['bom-ref'] < b['bom-ref'] ? -1 : a['bom-ref'] > b['bom-ref'] ? 1 : 0);
const bom = {
  bomFormat: 'CycloneDX',
  specVersion: '1.5',
  serialNumber: '',
  version: 1,
  metadata: {
    timestamp: new Date(Number(epoch) * 1000).toISOString().replace(/\.000Z$/, 'Z'),
    supplier,
    component: {
      type: 'application',
      'bom-ref': 'dvb-shift',
      name: 'dvb-shift',
      version,
      description: 'Carries a DVB shift over from the old DVB table to the new one',
      licenses: ownLicence,
      supplier,
      ...(homepage ? { externalReferences: [{ type: 'website', url: homepage }] } : {}),
      properties: [{ name: 'git:commit', value: commit }],
    },
  },
  components: [...artifacts.map((artifact) => artifact.component), ...[...runtimes.values()].sort(byRef)],
  dependencies: [
    { ref: 'dvb-shift', dependsOn: artifacts.map((artifact) => artifact.component['bom-ref']) },
    ...artifacts.map((artifact) => ({ ref: artifact.component['bom-ref'], dependsOn: artifact.runtimeRefs })),
    ...[...runtimes.keys()].sort().map((ref) => ({ ref, dependsOn: [] })),
  ],
};
// The serial number is drawn from all else the SBOM says: a release's
// content gives it, and nothing else does.
bom.serialNumber = uuidFromName(`dvb-shift SBOM ${JSON.stringify(bom)}`);
process.stdout.write(`${JSON.stringify(bom, null, 2)}\n`);
