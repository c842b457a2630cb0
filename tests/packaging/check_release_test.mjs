// The release check over a small release made here: the clean one passes,
// and each copy broken in one way fails, naming that fault.
//
//   node check_release_test.mjs SOURCE_DIR WORK_DIR CXX_COMPILER [--through-dist]
//
// The release is the shape packaging/release/dist writes, cut down to an x86-64
// tarball, an amd64 and an armel package, both Windows zips and the source
// tarball (and the page's zip, where a case adds it), packed as dist packs
// them; its programs are bare headers of the machine each is named for. Its
// runtime is the build machine's libc6-dev, and its build record names the
// machine's own packages, as dpkg knows them: a broken copy is wrong against
// the real system, as a broken release would be. CXX_COMPILER stands for
// every build's compiler. With --through-dist the clean release and a broken
// one are checked by `packaging/release/dist check`, which must end as the check does.
// Run as root, it packs the clean archives again as nobody, for the same bytes.
import { execFile, execFileSync } from 'node:child_process';
import { chownSync, mkdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { deflateRawSync, gunzipSync, gzipSync, inflateRawSync } from 'node:zlib';

const [sourceDir, workDir, compiler, mode] = process.argv.slice(2);
const text = (program, args) => execFileSync(program, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
const tryText = (program, args) => {
  try {
    return text(program, args);
  } catch {
    return null;
  }
};

// ---- What this machine has installed, which the release is built "with".

const version = '3.4.5';
const epoch = 1767225600;
const releaseDate = 'Thu, 01 Jan 2026 00:00:00 +0000';
const facts = (name) => {
  const line = tryText('dpkg-query', ['-W', '-f=${Version}|${source:Package}|${source:Version}|${Architecture}', name]);
  const [packageVersion, source, sourceVersion, architecture] = (line ?? '').split('|');
  return line ? { name, version: packageVersion, source, sourceVersion, architecture } : null;
};
// The package that holds a program, as dpkg knows it (with /bin a link to
// /usr/bin, by either path).
const owners = new Map();
const packageOf = (file) => {
  if (!owners.has(file)) {
    const path = realpathSync(file);
    const line = tryText('dpkg-query', ['-S', path]) ?? tryText('dpkg-query', ['-S', path.replace(/^\/usr\//, '/')]);
    owners.set(file, line?.split(':')[0]);
  }
  return owners.get(file);
};
const onPath = (program) => tryText('sh', ['-c', `command -v ${program}`])?.trim();
const linker = (() => {
  const named = tryText(compiler, ['-print-prog-name=ld'])?.trim();
  return named && !named.includes('/') ? onPath(named) : named;
})();
const toolFiles = { compiler, linker, cmake: onPath('cmake'), tar: onPath('tar'), gzip: onPath('gzip'),
  zip: onPath('zip'), git: onPath('git') };
const unheld = Object.entries(toolFiles).filter(([, file]) => !file || !packageOf(file)).map(([tool]) => tool);
const runtime = facts('libc6-dev');
if (unheld.length > 0 || !runtime) {
  // The check names each tool by its Debian package; without one there is
  // nothing true to write in the build record.
  console.log(`skipped: no Debian package holds ${[...unheld, ...(runtime ? [] : ['libc6-dev'])].join(', ')} here`);
  process.exit(0);
}
// The check reads the programs with binutils, the manuals with man-db's man
// and col, and the archives with node-tar and yauzl, pinned in its sbom/
// folder; the test packs them with zip, fakeroot and dpkg-deb.
const uninstalled = ['readelf', 'man', 'col', 'zip', 'fakeroot', 'dpkg-deb', 'sha256sum'].filter((program) => !onPath(program));
const pinnedPackages = createRequire(join(sourceDir, 'packaging/release/sbom/package.json'));
for (const name of ['tar', 'yauzl']) {
  try {
    pinnedPackages.resolve(name);
  } catch {
    uninstalled.push(`${name} (npm ci --prefix packaging/release/sbom)`);
  }
}
if (uninstalled.length > 0) {
  console.log(`skipped: the check's release is made and read with ${uninstalled.join(', ')}, not installed here`);
  process.exit(0);
}
const pinned = new Map([runtime, facts('linux-libc-dev'),
  ...Object.values(toolFiles).map((file) => facts(packageOf(file)))].filter(Boolean).map((entry) => [entry.name, entry]));
const sourcePin = `${runtime.source} (= ${runtime.sourceVersion})`;
// The runtime's archive, from which the builds' maps say the link took a member.
const runtimeArchive = text('dpkg-query', ['-L', runtime.name]).split('\n').find((file) => file.endsWith('/libc.a'));

// ---- Archives, packed by Debian's tools as packaging/release/dist packs
// them: each tarball and zip through dist's own archive function, the
// Debian package by dpkg-deb. A case that breaks how an archive is packed
// gives its own commands instead, run in the folder that holds the archive's.

const distScript = join(sourceDir, 'packaging/release/dist');
const releaseTime = { ...process.env, SOURCE_DATE_EPOCH: String(epoch) };
const shell = (folder, script, out) => execFileSync('sh', ['-c', script, 'pack', out], { cwd: folder, env: releaseTime });
const distArchive = (folder, name, out, programs) =>
  execFileSync('bash', [distScript, 'archive', folder, name, out, ...programs.map((path) => join(folder, name, path))],
    { env: releaseTime, stdio: ['ignore', 'ignore', 'pipe'] });
function writeFolder(folder, files, programs = []) {
  for (const [path, bytes] of Object.entries(files)) {
    mkdirSync(dirname(join(folder, path)), { recursive: true });
    writeFileSync(join(folder, path), bytes, { mode: programs.includes(path) ? 0o755 : 0o644 });
  }
}

// ---- The programs: just the headers by which the check knows a machine.

// Its one program header: a load, or, where it is linked dynamically, the
// request for a program interpreter.
function elfProgram(machine, segment = 'load') {
  const bytes = Buffer.alloc(64 + 56);
  Buffer.from([0x7f, 0x45, 0x4c, 0x46, 2, 1, 1]).copy(bytes);
  bytes.writeUInt16LE(2, 16); // an executable
  bytes.writeUInt16LE(machine, 18);
  bytes.writeBigUInt64LE(64n, 32);
  bytes.writeUInt16LE(56, 54);
  bytes.writeUInt16LE(1, 56);
  bytes.writeUInt32LE(segment === 'load' ? 1 : 3, 64);
  return bytes;
}
// A 32-bit ARM program, whose build attributes name the architecture, as
// readelf's Tag_CPU_arch numbers it (4 for ARMv5TE, 6 for ARMv6).
function armProgram(cpuArch) {
  const attributes = Buffer.from([0x41, 17, 0, 0, 0, ...Buffer.from('aeabi\0'), 1, 7, 0, 0, 0, 6, cpuArch]);
  const names = Buffer.from('\0.shstrtab\0.ARM.attributes\0');
  const sections = 52 + 32 + attributes.length + names.length;
  const bytes = Buffer.alloc(sections + 3 * 40);
  Buffer.from([0x7f, 0x45, 0x4c, 0x46, 1, 1, 1]).copy(bytes);
  bytes.writeUInt16LE(2, 16); // an executable
  bytes.writeUInt16LE(40, 18);
  bytes.writeUInt32LE(1, 20);
  bytes.writeUInt32LE(52, 28);
  bytes.writeUInt32LE(sections, 32);
  bytes.writeUInt32LE(0x05000200, 36); // EABI 5, soft floating point
  bytes.writeUInt16LE(52, 40);
  bytes.writeUInt16LE(32, 42);
  bytes.writeUInt16LE(1, 44);
  bytes.writeUInt16LE(40, 46);
  bytes.writeUInt16LE(3, 48);
  bytes.writeUInt16LE(2, 50);
  bytes.writeUInt32LE(1, 52); // a load
  attributes.copy(bytes, 84);
  names.copy(bytes, 84 + attributes.length);
  const section = (index, name, type, offset, size) => {
    const at = sections + index * 40;
    bytes.writeUInt32LE(name, at);
    bytes.writeUInt32LE(type, at + 4);
    bytes.writeUInt32LE(offset, at + 16);
    bytes.writeUInt32LE(size, at + 20);
    bytes.writeUInt32LE(1, at + 32);
  };
  section(1, 11, 0x70000003, 84, attributes.length);
  section(2, 1, 3, 84 + attributes.length, names.length);
  return bytes;
}
// A program with the string by which it tells its release, as every build
// puts it in (src/console_main.cpp).
const versioned = (program, ident = `@(#)dvb-shift ${version}`) => Buffer.concat([program, Buffer.from(`${ident}\0`)]);
function peProgram(machine) {
  const bytes = Buffer.alloc(128);
  bytes.write('MZ', 0, 'latin1');
  bytes.writeUInt32LE(64, 0x3c);
  bytes.write('PE\0\0', 64, 'latin1');
  bytes.writeUInt16LE(machine, 68);
  return bytes;
}

// ---- The clean release, as files by path; a case breaks it before it is
// written.

const crlf = (bytes) => Buffer.from(Buffer.from(bytes).toString('latin1').replace(/\r?\n/g, '\r\n'), 'latin1');
const commonLicence = (name) => readFileSync(`/usr/share/common-licenses/${name}`);
const runtimeCopyright = readFileSync(`/usr/share/doc/${runtime.name}/copyright`);
const citedLicences = [...new Set([...runtimeCopyright.toString('utf8')
  .matchAll(/\/usr\/share\/common-licenses\/([A-Za-z0-9.+-]*[A-Za-z0-9+])/g)].map((cite) => cite[1]))];

function cleanRelease() {
  const licence = 'MIT License\n\nCopyright (c) 2026 the dvb-shift authors\n\nPermission is hereby granted, free of charge, ...\n';
  // The tree's NEWS leaves the release undated; what ships dates it.
  const news = `dvb-shift: what changed in each release\n\ndvb-shift ${version}\n\n  * Shifts carried over.\n`;
  const datedNews = news.replace(`\ndvb-shift ${version}\n`, `\ndvb-shift ${version}, ${releaseDate}\n`);
  const changelog = `dvb-shift (${version}) unstable; urgency=medium\n\n  * Shifts carried over.\n\n` +
    ` -- dvb-shift <dvb-shift@example.org>  ${releaseDate}\n`;
  const source = {
    '.gitattributes': 'packaging/release-commit export-subst\npackaging/release-epoch export-subst\n',
    'CMakeLists.txt': `cmake_minimum_required(VERSION 3.25)\nproject(dvb-shift\n    VERSION ${version}\n    LANGUAGES CXX)\n`,
    LICENSE: licence,
    NEWS: news,
    'README.md': ['# dvb-shift', '', '## Download and install', '',
      '| your system | file |', '| --- | --- |',
      '| Debian on x86-64 | `dvb-shift_VERSION_amd64.deb` |',
      '| any other Linux on x86-64 | `dvb-shift-VERSION-linux-x86_64.tar.gz` |',
      '| Debian armel | `dvb-shift_VERSION_armel.deb` |',
      '| 64-bit Windows | `dvb-shift-VERSION-windows-x86_64.zip` |',
      '| 32-bit Windows | `dvb-shift-VERSION-windows-i686.zip` |',
      '| to build it yourself | `dvb-shift-VERSION.tar.gz`, the source |', '', '## Building', '', 'cmake.', ''].join('\n'),
    'packaging/release-commit': '$Format:%H$\n',
    'packaging/release-epoch': '$Format:%ct$\n',
  };
  // An mdoc page, as the build writes it, with the volume's system name
  // cleared after .Dd, where man-db's groff -mandoc leaves it cleared.
  const manual = ['.Dd January 1, 2026', '.ds doc-volume-operating-system', '.Dt DVB-SHIFT 1', `.Os dvb-shift ${version}`,
    '.Sh NAME', '.Nm dvb-shift', '.Nd carries a DVB shift over', ''].join('\n');
  const noticesText = ['dvb-shift', '', 'Licence: the MIT License (MIT), in LICENSE.', '',
    `Built into the program: ${runtime.name} ${runtime.version} (source ${runtime.source} ${runtime.sourceVersion}),`,
    'under LGPL-2.1-or-later: its copyright file is notices/glibc.copyright.', '',
    'The GNU C Library (glibc)', '  Copyright and licence of the parts built in:',
    '    All of glibc: Copyright the GNU C Library authors', '    (LGPL-2.1-or-later)', ''].join('\n');
  const notices = Object.fromEntries([['notices/glibc.copyright', runtimeCopyright],
    ...citedLicences.map((name) => [`notices/${name}`, commonLicence(name)])]);
  const tarballReadme = [`dvb-shift ${version}`, '='.repeat(`dvb-shift ${version}`.length), '',
    'Run ./dvb-shift; its manual is dvb-shift.1. NOTICES.txt and LICENSE give the terms;',
    'SHA256SUMS of the release checks the download.', ''].join('\n');
  const windowsManual = ['dvb-shift', '=========', '', 'type answers.txt | dvb-shift.exe',
    'Ends with -1 in %ERRORLEVEL% (Command Prompt) or $LASTEXITCODE (PowerShell).',
    'Double-clicked, it keeps its window open.', ''].join('\n');
  const windowsNews = `dvb-shift: what changed\n\ndvb-shift ${version}, ${releaseDate}\n\n  * Shifts carried over.\n`;
  const copyright = ['Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/', '',
    'Files: *', 'Copyright: 2026 the dvb-shift authors', 'License: Expat', '',
    `The program is linked statically with ${runtime.name} ${runtime.version}, as Built-Using says,`,
    'under LGPL-2.1+ (/usr/share/common-licenses/LGPL-2.1).', '',
    'License: Expat', ' Permission is hereby granted, free of charge, ...', ''].join('\n');
  return {
    source,
    tarball: {
      'dvb-shift': versioned(elfProgram(62)), 'dvb-shift.1': manual, README: tarballReadme, NEWS: datedNews, LICENSE: licence,
      'NOTICES.txt': noticesText, ...notices,
    },
    windows: Object.fromEntries(Object.entries({
      'dvb-shift.txt': windowsManual, 'README.txt': tarballReadme, 'NEWS.txt': windowsNews, 'LICENSE.txt': licence,
      'NOTICES.txt': noticesText.replace('in LICENSE.', 'in LICENSE.txt.'),
      ...Object.fromEntries(Object.entries(notices).map(([path, bytes]) => [`${path}.txt`, bytes])),
    }).map(([path, bytes]) => [path, crlf(bytes)]).concat([['dvb-shift.exe', versioned(peProgram(0x8664))]])),
    // The i686 zip holds the same but its program, as does the armel package.
    windowsI686Program: versioned(peProgram(0x14c)),
    armelProgram: versioned(armProgram(4)),
    deb: {
      control: { Package: 'dvb-shift', Version: version, Architecture: 'amd64', Maintainer: 'dvb-shift <dvb-shift@example.org>',
        'Built-Using': sourcePin, Description: 'carries a DVB shift over' },
      files: { 'usr/bin/dvb-shift': versioned(elfProgram(62)), 'usr/share/man/man1/dvb-shift.1.gz': gzipSync(manual),
        'usr/share/doc/dvb-shift/copyright': copyright, 'usr/share/doc/dvb-shift/changelog.gz': gzipSync(changelog) },
    },
    // The source tarball's files, but as git archive writes them in.
    sourceTarball: (commit) => ({ ...source, 'packaging/release-commit': `${commit}\n`, 'packaging/release-epoch': `${epoch}\n` }),
    buildRecord: new Map([...pinned.values()].map((entry) => [entry.name, entry.version])),
    // Each archive's programs, by their paths in it; the commands of an
    // archive packed otherwise than by dist, by its file's name; and the
    // SBOM after it is written, as a faulty writer might leave them.
    programs: { tarball: ['dvb-shift'], windows: ['dvb-shift.exe'], deb: ['usr/bin/dvb-shift'] },
    packs: {},
    // Artifacts left out of the release.
    without: [],
    sbom: (bom) => bom,
    // SHA256SUMS's lines after they are written.
    sums: (lines) => lines,
    // No page: a case adds one.
    web: null,
  };
}

const tarballName = `dvb-shift-${version}-linux-x86_64`;
const windowsName = `dvb-shift-${version}-windows-x86_64`;
const windowsI686Name = `dvb-shift-${version}-windows-i686`;
const armelDebName = `dvb-shift_${version}_armel.deb`;
const sourceName = `dvb-shift-${version}`;
const debName = `dvb-shift_${version}_amd64.deb`;
const webName = `dvb-shift-${version}-web`;

// Writes the release into WORK/source/dist, the source tree a git clone
// with the builds' compiler records.
function writeRelease(root, release) {
  const tree = join(root, 'source');
  const dist = join(tree, 'dist');
  const put = (path, bytes) => {
    mkdirSync(dirname(path), { recursive: true });
    writeFileSync(path, bytes);
  };
  for (const [path, bytes] of Object.entries(release.source)) {
    put(join(tree, path), bytes);
  }
  const git = (...args) => text('git', ['-C', tree, '-c', 'user.name=dvb-shift', '-c', 'user.email=dvb-shift@example.org', ...args]);
  const dates = { ...process.env, GIT_AUTHOR_DATE: `@${epoch} +0000`, GIT_COMMITTER_DATE: `@${epoch} +0000` };
  git('init', '-q');
  git('add', '.');
  execFileSync('git', ['-C', tree, '-c', 'user.name=dvb-shift', '-c', 'user.email=dvb-shift@example.org',
    'commit', '-q', '-m', 'release'], { env: dates });
  const commit = git('rev-parse', 'HEAD').trim();
  for (const build of ['linux-x86_64', 'windows', 'windows-i686']) {
    put(join(tree, 'build', build, 'CMakeFiles', '3.25.1', 'CMakeCXXCompiler.cmake'), `set(CMAKE_CXX_COMPILER "${compiler}")\n`);
    // What the link took, by the linker's map, as each build leaves it.
    put(join(tree, 'build', build, 'dvb-shift.map'), `${runtimeArchive}(printf.o)\n`);
  }
  const stage = join(root, 'stage');
  const pack = (name, file, files, programs) => {
    writeFolder(join(stage, name), files, programs);
    const out = join(dist, file);
    mkdirSync(dist, { recursive: true });
    if (release.packs[file]) {
      shell(stage, release.packs[file](name, out), out);
    } else {
      distArchive(stage, name, out, programs);
    }
  };
  pack(tarballName, `${tarballName}.tar.gz`, release.tarball, release.programs.tarball);
  pack(windowsName, `${windowsName}.zip`, release.windows, release.programs.windows);
  pack(windowsI686Name, `${windowsI686Name}.zip`, { ...release.windows, 'dvb-shift.exe': release.windowsI686Program },
    release.programs.windows);
  pack(sourceName, `${sourceName}.tar.gz`, release.sourceTarball(commit), []);
  for (const [file, architecture, program] of [[debName, 'amd64', release.deb.files['usr/bin/dvb-shift']],
    [armelDebName, 'armel', release.armelProgram]]) {
    const debStage = join(stage, architecture);
    const control = { ...release.deb.control, Architecture: architecture };
    writeFolder(debStage, { ...release.deb.files, 'usr/bin/dvb-shift': program, 'DEBIAN/control': Object.entries(control)
      .map(([key, value]) => `${key}: ${value}\n`).join('') }, release.programs.deb);
    execFileSync('dpkg-deb', ['--root-owner-group', '-Zgzip', '--build', debStage, join(dist, file)],
      { env: releaseTime, stdio: ['ignore', 'ignore', 'pipe'] });
  }
  for (const file of release.without) {
    rmSync(join(dist, file));
  }
  const artifacts = [`${tarballName}.tar.gz`, debName, armelDebName, `${windowsName}.zip`, `${windowsI686Name}.zip`,
    `${sourceName}.tar.gz`].filter((file) => !release.without.includes(file));
  // The page's zip, where a case adds one, with what its build left.
  if (release.web) {
    pack(webName, `${webName}.zip`, release.web.files, []);
    for (const [path, bytes] of Object.entries(release.web.build)) {
      put(join(tree, 'build/web', path), bytes);
    }
    artifacts.push(`${webName}.zip`);
  }
  // The SBOM by the release's own writer, from each build's runtimes.
  const runtimes = `${runtime.name} ${runtime.version} ${runtime.source} ${runtime.sourceVersion} ${runtime.architecture}` +
    ` ${runtime.source}=${runtime.sourceVersion} libc.a\n`;
  put(join(root, 'runtime-packages.txt'), runtimes);
  const bom = text(process.execPath, [join(sourceDir, 'packaging/release/sbom/sbom.mjs'), version, String(epoch), commit,
    ...artifacts.map((name) => (name === `${sourceName}.tar.gz` ? join(dist, name) : `${join(dist, name)}=${root}`))]);
  put(join(dist, `${sourceName}.cdx.json`), `${JSON.stringify(release.sbom(JSON.parse(bom)), null, 2)}\n`);
  put(join(dist, `${sourceName}.buildinfo`), ['Format: dvb-shift build record 1', 'Source: dvb-shift', `Version: ${version}`,
    `Commit: ${commit}`, `Source-Date-Epoch: ${epoch}`, `Build-Architecture: ${runtime.architecture}`,
    `Node-Version: ${process.versions.node}`, 'Toolchain-Packages:',
    ...[...release.buildRecord].sort().map(([name, pinnedVersion]) => ` ${name} (= ${pinnedVersion})`), ''].join('\n'));
  const sums = execFileSync('sha256sum', ['--', ...[...artifacts, `${sourceName}.cdx.json`].sort()], { cwd: dist, encoding: 'utf8' })
    .split(/(?<=\n)/);
  put(join(dist, 'SHA256SUMS'), release.sums(sums, dist).join(''));
  return { dist, tree };
}

// ---- The page, where a case adds one: a WebAssembly module that holds one
// function, held, of the two that the archive its link loaded defines (the
// link dropped the other), and a notice that names the archive's members
// given.

const pageTools = ['clang', 'llvm-ar', 'wasm-as', 'wasm-dis'];
function page(release, noticed) {
  const folder = join(workDir, 'page-runtime');
  const archive = join(folder, 'libpage.a');
  mkdirSync(folder, { recursive: true });
  for (const [member, value] of [['held', 1], ['dropped', 2]]) {
    execFileSync('clang', ['--target=wasm32', '-O1', '-c', '-x', 'c', '-', '-o', join(folder, `${member}.o`)],
      { input: `int ${member}(void) { return ${value}; }\n` });
  }
  execFileSync('llvm-ar', ['rcs', archive, join(folder, 'held.o'), join(folder, 'dropped.o')]);
  const module = execFileSync('wasm-as', ['-', '-o', '-'], { input: '(module (func $held (export "held") (result i32) (i32.const 1)))\n' });
  release.source['README.md'] = release.source['README.md']
    .replace('| to build it yourself', '| a web browser | `dvb-shift-VERSION-web.zip` |\n| to build it yourself');
  const notices = release.tarball['NOTICES.txt'] +
    `\nThe page's runtime, built in:\n      libpage.a: ${noticed.join(', ')}\n`;
  release.web = {
    files: { 'index.html': `<!doctype html>\n<script>const core = "${deflateRawSync(module).toString('base64')}";</script>\n`,
      NEWS: release.tarball.NEWS, LICENSE: release.tarball.LICENSE, 'NOTICES.txt': notices,
      ...Object.fromEntries(Object.entries(release.tarball).filter(([path]) => path.startsWith('notices/'))) },
    build: { 'web/dvb-shift-page-core.wasm': module, 'web/dvb-shift-page-core.wasm.symbols': '0:held\n',
      // wasm-ld's trace, with what --print-gc-sections says it dropped.
      'dvb-shift-page-core.map': `${archive}(held.o)\n${archive}(dropped.o)\n` +
        `removing unused section ${archive}(dropped.o):(dropped)\n` },
  };
}

// ---- Each fault, the one way it breaks the clean release, and what the
// check must then say.

const otherVersion = (installedVersion) => `${installedVersion}~other`;
const cases = [
  { fault: 'none: the clean release' },
  { fault: 'the README offers a package that was not built',
    breaks: (release) => {
      release.source['README.md'] = release.source['README.md']
        .replace('| 64-bit Windows', '| Debian on 64-bit ARM | `dvb-shift_VERSION_arm64.deb` |\n| 64-bit Windows');
    },
    says: `dist: dvb-shift_${version}_arm64.deb, which the README offers, is missing` },
  { fault: "the x86-64 tarball's members in reverse order",
    breaks: (release) => {
      release.packs[`${tarballName}.tar.gz`] = (name, out) => `find ${name} | sort -r |
        tar --create --format=gnu --no-recursion --owner=0 --group=0 --numeric-owner --files-from=- | gzip -n >${out}`;
    },
    says: `dist/${tarballName}.tar.gz: members not sorted by name` },
  { fault: "the Windows zip's NEWS.txt with Unix line ends",
    breaks: (release) => {
      release.windows['NEWS.txt'] = release.windows['NEWS.txt'].toString('latin1').replace(/\r\n/g, '\n');
    },
    says: `dist/${windowsName}.zip: ${windowsName}/NEWS.txt has lines that do not end in CR LF` },
  { fault: "the SBOM's hash of the Windows zip zeroed",
    breaks: (release) => {
      release.sbom = (bom) => {
        bom.components.find((component) => component.name === `${windowsName}.zip`).hashes[0].content = '0'.repeat(64);
        return bom;
      };
    },
    says: `dist/${sourceName}.cdx.json: gives ${windowsName}.zip the SHA-256 ${'0'.repeat(64)}, its bytes hash to` },
  { fault: "the amd64 package's Built-Using naming another version of its C library",
    breaks: (release) => {
      release.deb.control['Built-Using'] = `${runtime.source} (= ${otherVersion(runtime.sourceVersion)})`;
    },
    says: `dist/${debName}: its Built-Using does not name ${sourcePin}` },
  { fault: 'the build record naming a version of linux-libc-dev that is not installed',
    breaks: (release) => {
      release.buildRecord.set('linux-libc-dev', otherVersion(pinned.get('linux-libc-dev').version));
    },
    says: `dist/${sourceName}.buildinfo: names linux-libc-dev (= ${otherVersion(pinned.get('linux-libc-dev').version)}), ` +
      `installed ${pinned.get('linux-libc-dev').version}` },
  { fault: 'the source tarball without NEWS',
    breaks: (release) => {
      const withNews = release.sourceTarball;
      release.sourceTarball = (commit) => {
        const files = withNews(commit);
        delete files.NEWS;
        return files;
      };
    },
    says: `dist/${sourceName}.tar.gz: lacks NEWS, which the commit holds` },
  { fault: "the x86-64 tarball's members owned by the user who built it",
    breaks: (release) => {
      release.packs[`${tarballName}.tar.gz`] = (name, out) => `fakeroot sh -c 'chown -R 1000:1000 ${name} &&
        tar --create --format=gnu --sort=name --numeric-owner ${name}' | gzip -n >${out}`;
    },
    says: `dist/${tarballName}.tar.gz: ${tarballName} belongs to 1000/1000, not to root (0/0)` },
  { fault: "the Windows zip's entries owned by the user who built it, as zip writes them from a stage not packed under fakeroot",
    breaks: (release) => {
      release.packs[`${windowsName}.zip`] = (name, out) => `fakeroot sh -c 'chown -R 1000:1000 ${name} &&
        find ${name} | sort | zip -D -9 -q ${out} -@'`;
    },
    says: `dist/${windowsName}.zip: ${windowsName}/LICENSE.txt belongs to 1000/1000, not to root (0/0)` },
  { fault: 'the build record without zip, which packs the Windows and web zips',
    breaks: (release) => {
      release.buildRecord.delete(packageOf(toolFiles.zip));
    },
    says: `dist/${sourceName}.buildinfo: names zip's package ${packageOf(toolFiles.zip)} as nothing, ` +
      `installed ${pinned.get(packageOf(toolFiles.zip))?.version}` },
  { fault: 'the x86-64 tarball without LICENSE',
    breaks: (release) => {
      delete release.tarball.LICENSE;
    },
    says: `dist/${tarballName}.tar.gz: holds no licence (${tarballName}/LICENSE)` },
  { fault: "the Windows zip without LICENSE.txt",
    breaks: (release) => {
      delete release.windows['LICENSE.txt'];
    },
    says: `dist/${windowsName}.zip: holds no licence (${windowsName}/LICENSE.txt)` },
  { fault: "SHA256SUMS giving the x86-64 tarball another file's hash",
    breaks: (release) => {
      release.sums = (lines) => {
        const other = lines.find((line) => line.endsWith(`  ${debName}\n`)).split(' ')[0];
        return lines.map((line) => (line.endsWith(`  ${tarballName}.tar.gz\n`) ? `${other}  ${tarballName}.tar.gz\n` : line));
      };
    },
    says: `dist/SHA256SUMS: gives ${tarballName}.tar.gz a SHA-256 its bytes do not have` },
  { fault: "the source tarball's NEWS not the commit's",
    breaks: (release) => {
      const committed = release.sourceTarball;
      release.sourceTarball = (commit) => ({ ...committed(commit), NEWS: 'dvb-shift: nothing changed\n' });
    },
    says: `dist/${sourceName}.tar.gz: NEWS differs from the commit's` },
  { fault: 'the source tarball with a file the commit lacks',
    breaks: (release) => {
      const committed = release.sourceTarball;
      release.sourceTarball = (commit) => ({ ...committed(commit), 'notes.txt': 'left over\n' });
    },
    says: `dist/${sourceName}.tar.gz: notes.txt is not in the commit` },
  { fault: "the Windows manual giving a Unix shell's 255",
    breaks: (release) => {
      release.windows['dvb-shift.txt'] = crlf(release.windows['dvb-shift.txt'].toString('latin1') + 'or 255 in $?.\n');
    },
    says: `dist/${windowsName}.zip: ${windowsName}/dvb-shift.txt, the manual for Windows, speaks of "255"` },
  { fault: "the x86-64 tarball's LICENSE not dvb-shift's",
    breaks: (release) => {
      release.tarball.LICENSE = 'All rights reserved.\n';
    },
    says: `dist/${tarballName}.tar.gz: ${tarballName}/LICENSE is not dvb-shift's LICENSE` },
  { fault: "the x86-64 tarball with the developers' README.md",
    breaks: (release) => {
      release.tarball['README.md'] = release.source['README.md'];
    },
    says: `dist/${tarballName}.tar.gz: holds the developers' README.md` },
  { fault: 'the Windows zip with a text not named .txt',
    breaks: (release) => {
      release.windows.NEWS = release.windows['NEWS.txt'];
    },
    says: `dist/${windowsName}.zip: ${windowsName}/NEWS is not named .txt` },
  { fault: 'the x86-64 tarball with a file beside its folder',
    breaks: (release) => {
      release.packs[`${tarballName}.tar.gz`] = (name, out) => `cp ${name}/LICENSE LICENSE &&
        tar --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner LICENSE ${name} | gzip -n >${out}`;
    },
    says: `dist/${tarballName}.tar.gz: LICENSE lies outside its folder ${tarballName}/` },
  { fault: "the x86-64 tarball's program built for 64-bit ARM",
    breaks: (release) => {
      release.tarball['dvb-shift'] = versioned(elfProgram(183));
    },
    says: `dist/${tarballName}.tar.gz: ${tarballName}/dvb-shift is built for ELF machine AArch64, not for x86_64` },
  { fault: "the amd64 package's program linked dynamically",
    breaks: (release) => {
      release.deb.files['usr/bin/dvb-shift'] = versioned(elfProgram(62, 'interpreter'));
    },
    says: `dist/${debName}: usr/bin/dvb-shift is not linked statically` },
  { fault: "the Windows zip's program built for 32-bit x86",
    breaks: (release) => {
      release.windows['dvb-shift.exe'] = versioned(peProgram(0x14c));
    },
    says: `dist/${windowsName}.zip: ${windowsName}/dvb-shift.exe is not an x86-64 Windows program` },
  { fault: 'the SBOM giving the C library a licence that no member the link took carries',
    breaks: (release) => {
      release.sbom = (bom) => {
        const listed = bom.components.find((component) => component.name === runtime.name);
        listed.licenses = [{ expression: `${listed.licenses[0].expression} AND GPL-3.0-or-later` }];
        return bom;
      };
    },
    says: `dist/${sourceName}.cdx.json: gives the runtime ${runtime.name} under ${tarballName}.tar.gz the licence ` +
      'GPL-3.0-or-later, which no member its link took carries' },
  { fault: "the x86-64 tarball's NEWS leaving the release undated, as the tree's does",
    breaks: (release) => {
      release.tarball.NEWS = release.source.NEWS;
    },
    says: `dist/${tarballName}.tar.gz: ${tarballName}/NEWS does not date ${version}'s entry by the release time, ` +
      'Thu, 01 Jan 2026 00:00:00 +0000' },
  { fault: "the amd64 package's changelog signed off at another time",
    breaks: (release) => {
      release.deb.files['usr/share/doc/dvb-shift/changelog.gz'] =
        gzipSync(gunzipSync(release.deb.files['usr/share/doc/dvb-shift/changelog.gz']).toString().replace('00:00:00', '12:00:00'));
    },
    says: `dist/${debName}: usr/share/doc/dvb-shift/changelog.gz does not date ${version}'s entry by the release time` },
  { fault: "the Windows i686 zip's program built for x86-64",
    breaks: (release) => {
      release.windowsI686Program = versioned(peProgram(0x8664));
    },
    says: `dist/${windowsI686Name}.zip: ${windowsI686Name}/dvb-shift.exe is not a 32-bit x86 Windows program` },
  { fault: 'the release without its Windows i686 zip',
    breaks: (release) => {
      release.without.push(`${windowsI686Name}.zip`);
    },
    says: `dist: ${windowsI686Name}.zip, which the README offers, is missing` },
  { fault: "the armel package's program built for ARMv6, which an ARM926 does not run",
    breaks: (release) => {
      release.armelProgram = versioned(armProgram(6));
    },
    says: `dist/${armelDebName}: usr/bin/dvb-shift is built for ARM v6, not for ARMv5TE (v5TE), which Debian's armel is` },
  { fault: 'the SBOM giving the release another version',
    breaks: (release) => {
      release.sbom = (bom) => {
        bom.metadata.component.version = '3.4.4';
        return bom;
      };
    },
    says: `dist/${sourceName}.cdx.json: gives the release as version 3.4.4, not ${version}` },
  { fault: "the x86-64 tarball's members root's but of the builder's group, packed by tar without --group=0",
    breaks: (release) => {
      release.packs[`${tarballName}.tar.gz`] = (name, out) => `fakeroot sh -c 'chown -R 0:1000 ${name} &&
        tar --create --format=gnu --sort=name --owner=0 --numeric-owner ${name}' | gzip -n >${out}`;
    },
    says: `dist/${tarballName}.tar.gz: ${tarballName} belongs to 0/1000, not to root (0/0)` },
  { fault: "the x86-64 tarball's program without its execute bits",
    breaks: (release) => {
      release.programs.tarball = [];
    },
    says: `dist/${tarballName}.tar.gz: ${tarballName}/dvb-shift is not executable (mode 644)` },
  { fault: "the x86-64 tarball's NOTICES.txt reserving all rights",
    breaks: (release) => {
      release.tarball['NOTICES.txt'] += 'All rights reserved.\n';
    },
    says: `dist/${tarballName}.tar.gz: ${tarballName}/NOTICES.txt reserves all rights` },
  ...[['README', 'tarball', tarballName, `dvb-shift ${version}`], ['dvb-shift.txt', 'windows', windowsName, 'dvb-shift']]
    .map(([file, archive, top, title]) => ({ fault: `${top}/${file}'s title underlined one character short`,
      breaks: (release) => {
        release[archive][file] = release[archive][file].toString('latin1')
          .replace(`${title}\r\n${'='.repeat(title.length)}`, `${title}\r\n${'='.repeat(title.length - 1)}`)
          .replace(`${title}\n${'='.repeat(title.length)}`, `${title}\n${'='.repeat(title.length - 1)}`);
      },
      says: `dist/${top}.${archive === 'windows' ? 'zip' : 'tar.gz'}: ${top}/${file}: the underline of "${title}" ` +
        `is ${title.length - 1} characters, the title ${title.length}` })),
  { fault: "the page's notice naming an archive member of which its WebAssembly holds nothing",
    breaks: (release) => {
      page(release, ['held.o', 'dropped.o']);
    },
    needs: pageTools,
    says: `dist/${webName}.zip: its NOTICES.txt names libpage.a(dropped.o), of which the page's WebAssembly holds nothing` },
  { fault: "the page's module carried as it is, where the check looks for it deflated",
    breaks: (release) => {
      page(release, ['held.o']);
      release.web.files['index.html'] = release.web.files['index.html']
        .replace(/"([A-Za-z0-9+/=]+)"/, (_, packed) => `"${inflateRawSync(Buffer.from(packed, 'base64')).toString('base64')}"`);
    },
    needs: pageTools,
    says: `dist/${webName}.zip: holds no WebAssembly module: the page has no core` },
  { fault: 'the SBOM dated a second after the release',
    breaks: (release) => {
      release.sbom = (bom) => {
        bom.metadata.timestamp = new Date((epoch + 1) * 1000).toISOString().replace(/\.000Z$/, 'Z');
        return bom;
      };
    },
    says: `dist/${sourceName}.cdx.json: is dated ${new Date((epoch + 1) * 1000).toISOString().replace(/\.000Z$/, 'Z')}, ` +
      `the release time ${new Date(epoch * 1000).toISOString().replace(/\.000Z$/, 'Z')}` },
  { fault: "the SBOM giving the C library its own licence alone, where its notices give a part another",
    breaks: (release) => {
      release.tarball['NOTICES.txt'] = release.tarball['NOTICES.txt'].replace('    (LGPL-2.1-or-later)\n',
        '    (LGPL-2.1-or-later)\n    string/arm/memcpy.S: Copyright 2008 another author\n    (BSD-2-Clause)\n');
    },
    says: `dist/${tarballName}.tar.gz: its NOTICES.txt gives parts of ${runtime.name} the licence BSD-2-Clause, which the SBOM does not` },
  { fault: "the x86-64 tarball's program linked with musl, its notices naming glibc",
    breaks: (release) => {
      // What musl's strerror holds, as the real program does.
      release.tarball['dvb-shift'] = versioned(Buffer.concat([elfProgram(62), Buffer.from('No error information\0')]));
    },
    says: `dist/${tarballName}.tar.gz: its program is linked with musl, but its notices name glibc` },
  { fault: "the Windows zip's program holding the mingw-w64 runtime, which its SBOM does not list",
    breaks: (release) => {
      // What mingw-w64's runtime holds, as the real exe does.
      release.windows['dvb-shift.exe'] = versioned(Buffer.concat([peProgram(0x8664), Buffer.from('Mingw-w64 runtime failure:\n\0')]));
    },
    says: `dist/${sourceName}.cdx.json: lists under ${windowsName}.zip no package of the mingw-w64 runtime, whose code its program holds` },
  { fault: 'SHA256SUMS listing the build record, which differs from machine to machine',
    breaks: (release) => {
      release.sums = (lines, dist) => [...lines, execFileSync('sha256sum', ['--', `${sourceName}.buildinfo`], { cwd: dist, encoding: 'utf8' })];
    },
    says: `dist/SHA256SUMS: lists ${sourceName}.buildinfo, the build record, which differs from machine to machine` },
  { fault: "the Windows zip's NOTICES.txt pointing to LICENSE, which the zip holds as LICENSE.txt",
    breaks: (release) => {
      release.windows['NOTICES.txt'] = release.windows['NOTICES.txt'].toString('latin1').replace('LICENSE.txt', 'LICENSE');
    },
    says: `dist/${windowsName}.zip: ${windowsName}/NOTICES.txt does not point to LICENSE.txt, the licence it holds` },
  // A program that does not say it is this release: a build that lost the
  // string, or one left from another release, or from a later one whose
  // version only begins with this one's.
  ...[[`${tarballName}.tar.gz`, `${tarballName}/dvb-shift`, elfProgram(62), 'no "@(#)dvb-shift" string',
    (release, program) => { release.tarball['dvb-shift'] = program; }],
  [`${windowsI686Name}.zip`, `${windowsI686Name}/dvb-shift.exe`, versioned(peProgram(0x14c), '@(#)dvb-shift 3.4.4'),
    '"@(#)dvb-shift 3.4.4"', (release, program) => { release.windowsI686Program = program; }],
  [debName, 'usr/bin/dvb-shift', versioned(elfProgram(62), '@(#)dvb-shift 3.4.56'), '"@(#)dvb-shift 3.4.56"',
    (release, program) => { release.deb.files['usr/bin/dvb-shift'] = program; }]]
    .map(([where, path, program, found, put]) => ({ fault: `${where}'s program holding ${found} as the version it carries`,
      breaks: (release) => put(release, program),
      says: `dist/${where}: ${path} does not carry "@(#)dvb-shift ${version}": it holds ${found}` })),
  // The manual's system name cleared before .Dd, where man-db's groff
  // -mandoc loads mdoc and sets it again: man heads the page BSD's.
  ...[[`${tarballName}.tar.gz`, `${tarballName}/dvb-shift.1`], [debName, 'usr/share/man/man1/dvb-shift.1.gz']]
    .map(([where, path]) => ({ fault: `${where}'s manual headed by man as a BSD page`,
      breaks: (release) => {
        const clearedFirst = release.tarball['dvb-shift.1'].replace('.ds doc-volume-operating-system\n', '')
          .replace(/^/, '.ds doc-volume-operating-system\n');
        if (where === debName) {
          release.deb.files[path] = gzipSync(clearedFirst);
        } else {
          release.tarball['dvb-shift.1'] = clearedFirst;
        }
      },
      says: `dist/${where}: ${path}, shown by man -l, is headed "DVB-SHIFT(1) BSD General Commands Manual DVB-SHIFT(1)", naming BSD` })),
];

// ---- Each case written and checked, all at once.

const check = promisify(execFile);
const throughDist = mode === '--through-dist';
const checker = throughDist ? 'packaging/release/dist check' : 'the check';
const through = throughDist
  ? (dist, tree) => ['bash', [join(sourceDir, 'packaging/release/dist'), 'check', dist, tree]]
  : (dist, tree) => [process.execPath, [join(sourceDir, 'packaging/release/check.mjs'), dist, tree]];
// Through dist, the clean release and one broken one.
const chosen = throughDist ? cases.slice(0, 2) : cases;
rmSync(workDir, { recursive: true, force: true });
const outcomes = await Promise.all(chosen.map(async (entry, index) => {
  const missing = (entry.needs ?? []).filter((program) => !onPath(program));
  if (missing.length > 0) {
    return { entry, skipped: `needs ${missing.join(', ')}, not installed here` };
  }
  const release = cleanRelease();
  entry.breaks?.(release);
  const { dist, tree } = writeRelease(join(workDir, String(index)), release);
  const [program, args] = through(dist, tree);
  try {
    const { stdout, stderr } = await check(program, args, { maxBuffer: 1 << 24 });
    return { entry, status: 0, output: stdout + stderr };
  } catch (error) {
    return { entry, status: error.code, output: (error.stdout ?? '') + (error.stderr ?? '') };
  }
}));

let failed = 0;
let checked = outcomes.length;
for (const { entry, status, output, skipped } of outcomes) {
  if (skipped) {
    console.log(`skip ${entry.fault}: ${skipped}`);
    continue;
  }
  const lines = output.split('\n');
  let problem = null;
  if (!entry.says) {
    if (status !== 0) {
      problem = `ended ${status}`;
    }
  } else if (status === 0) {
    problem = 'passed';
  } else if (!lines.some((line) => line.trim().startsWith(entry.says))) {
    problem = 'did not name the fault';
  } else if (throughDist && !output.includes('dist: the release check found faults')) {
    problem = 'ended without saying that the release failed its check';
  }
  console.log(`${problem ? 'FAIL' : 'ok  '} ${entry.fault}${problem ? `: ${checker} ${problem}` : ''}`);
  if (problem) {
    failed += 1;
    if (entry.says) {
      console.log(`     expected: ${entry.says}`);
    }
    console.log(output.replace(/^/gm, '     | '));
  }
}

// dist's archives are the same bytes whoever packs them: the clean
// release's tarball and Windows zip, packed again by nobody from a copy of
// their folders that nobody owns, as a builder who is not root would.
const nobody = 65534;
if (!throughDist && process.getuid?.() === 0 && onPath('setpriv')) {
  const root = join(workDir, '0');
  const asNobody = join(workDir, 'as-nobody');
  mkdirSync(asNobody);
  chownSync(asNobody, nobody, nobody);
  const runAsNobody = (program, args) => execFileSync('setpriv', [`--reuid=${nobody}`, `--regid=${nobody}`, '--clear-groups',
    program, ...args], { env: { ...releaseTime, HOME: asNobody }, stdio: ['ignore', 'ignore', 'pipe'] });
  for (const [name, file, programs] of [[tarballName, `${tarballName}.tar.gz`, ['dvb-shift']],
    [windowsName, `${windowsName}.zip`, ['dvb-shift.exe']]]) {
    runAsNobody('cp', ['-R', join(root, 'stage', name), asNobody]);
    runAsNobody('bash', [distScript, 'archive', asNobody, name, join(asNobody, file),
      ...programs.map((path) => join(asNobody, name, path))]);
    const same = readFileSync(join(asNobody, file)).equals(readFileSync(join(root, 'source/dist', file)));
    console.log(`${same ? 'ok  ' : 'FAIL'} ${file} packed by nobody${same ? '' : ': its bytes differ from those root packed'}`);
    failed += same ? 0 : 1;
    checked += 1;
  }
}
console.log(`${checked - failed} of ${checked} as expected`);
process.exit(failed > 0 ? 1 : 0);
