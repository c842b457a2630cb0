// The release check over a small release made here: the clean one passes,
// and each copy broken in one way fails, naming that fault.
//
//   node check_release_test.mjs SOURCE_DIR WORK_DIR CXX_COMPILER [--through-dist]
//
// The release is the shape packaging/release/dist writes, cut down to an x86-64
// tarball, an amd64 and an armel package, both Windows zips and the source
// tarball, and
// its programs are bare headers of the machine each is named for. Its
// runtime is the build machine's libc6-dev, and its build record names the
// machine's own packages, as dpkg knows them: a broken copy is wrong against
// the real system, as a broken release would be. CXX_COMPILER stands for
// every build's compiler. With --through-dist the clean release and a broken
// one are checked by `packaging/release/dist check`, which must end as the check does.
import { execFile, execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { mkdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';
import { gunzipSync, gzipSync } from 'node:zlib';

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
// The check reads the zips with unzip and the programs with binutils.
const unread = ['zipinfo', 'unzip', 'readelf'].filter((program) => !onPath(program));
if (unread.length > 0) {
  console.log(`skipped: the check reads the release with ${unread.join(', ')}, not installed here`);
  process.exit(0);
}
const pinned = new Map([runtime, facts('linux-libc-dev'),
  ...Object.values(toolFiles).map((file) => facts(packageOf(file)))].filter(Boolean).map((entry) => [entry.name, entry]));
const sourcePin = `${runtime.source} (= ${runtime.sourceVersion})`;
// The runtime's archive, from which the builds' maps say the link took a member.
const runtimeArchive = text('dpkg-query', ['-L', runtime.name]).split('\n').find((file) => file.endsWith('/libc.a'));

// ---- Archives, written as packaging/release/dist's tools write them.

// A folder's entries by their names' bytes, each folder's contents right
// after it, as tar --sort=name lists them.
const byComponents = (a, b) => {
  const [left, right] = [a.path.split('/'), b.path.split('/')];
  for (let index = 0; index < Math.min(left.length, right.length); index += 1) {
    const order = Buffer.compare(Buffer.from(left[index]), Buffer.from(right[index]));
    if (order !== 0) {
      return order;
    }
  }
  return left.length - right.length;
};
const byPath = (a, b) => Buffer.compare(Buffer.from(a.path), Buffer.from(b.path));

// Members { path, bytes, mode, owner } of a folder's files, each folder
// listed too; a program's mode is 755.
function folder(top, files, programs = []) {
  const members = new Map([[top, { path: top, dir: true }]]);
  for (const [path, bytes] of Object.entries(files)) {
    const parts = `${top}/${path}`.split('/');
    for (let depth = 2; depth < parts.length; depth += 1) {
      const folderPath = parts.slice(0, depth).join('/');
      members.set(folderPath, { path: folderPath, dir: true });
    }
    members.set(`${top}/${path}`, { path: `${top}/${path}`, bytes: Buffer.from(bytes),
      mode: programs.includes(path) ? 0o755 : 0o644 });
  }
  return [...members.values()].sort(byComponents);
}

function tar(members) {
  const blocks = [];
  for (const entry of members) {
    const header = Buffer.alloc(512);
    const field = (at, length, value) => header.write(value, at, length, 'latin1');
    const octal = (at, length, value) => field(at, length, `${value.toString(8).padStart(length - 1, '0')}\0`);
    const [uid, gid] = (entry.owner ?? '0/0').split('/').map(Number);
    field(0, 100, entry.dir ? `${entry.path}/` : entry.path);
    octal(100, 8, entry.dir ? 0o755 : entry.mode);
    octal(108, 8, uid);
    octal(116, 8, gid);
    octal(124, 12, entry.dir ? 0 : entry.bytes.length);
    octal(136, 12, epoch);
    field(148, 8, '        ');
    field(156, 1, entry.dir ? '5' : '0');
    field(257, 8, 'ustar  \0');
    field(265, 32, 'root');
    field(297, 32, 'root');
    field(148, 8, `${header.reduce((sum, byte) => sum + byte, 0).toString(8).padStart(6, '0')}\0 `);
    blocks.push(header);
    if (!entry.dir) {
      blocks.push(entry.bytes, Buffer.alloc((512 - (entry.bytes.length % 512)) % 512));
    }
  }
  return Buffer.concat([...blocks, Buffer.alloc(1024)]);
}

const crcTable = Array.from({ length: 256 }, (_, byte) => {
  let value = byte;
  for (let bit = 0; bit < 8; bit += 1) {
    value = value & 1 ? 0xedb88320 ^ (value >>> 1) : value >>> 1;
  }
  return value >>> 0;
});
const crc32 = (bytes) => (bytes.reduce((crc, byte) => crcTable[(crc ^ byte) & 0xff] ^ (crc >>> 8), 0xffffffff) ^ 0xffffffff) >>> 0;

// Stored entries, each with its Unix mode and owner, as zip -D writes them
// from a sorted list.
function zip(members) {
  const locals = [];
  const centrals = [];
  let offset = 0;
  for (const entry of members) {
    const name = Buffer.from(entry.dir ? `${entry.path}/` : entry.path);
    const bytes = entry.dir ? Buffer.alloc(0) : entry.bytes;
    // The owner as zip writes it from a file's: its Unix UID/GID field.
    const [uid, gid] = (entry.owner ?? '0/0').split('/').map(Number);
    const owner = Buffer.alloc(15);
    owner.writeUInt16LE(0x7875, 0);
    owner.writeUInt16LE(11, 2);
    owner[4] = 1;
    owner[5] = 4;
    owner.writeUInt32LE(uid, 6);
    owner[10] = 4;
    owner.writeUInt32LE(gid, 11);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(10, 4);
    local.writeUInt32LE(crc32(bytes), 14);
    local.writeUInt32LE(bytes.length, 18);
    local.writeUInt32LE(bytes.length, 22);
    local.writeUInt16LE(name.length, 26);
    local.writeUInt16LE(owner.length, 28);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(0x031e, 4);
    central.writeUInt16LE(10, 6);
    central.writeUInt32LE(crc32(bytes), 16);
    central.writeUInt32LE(bytes.length, 20);
    central.writeUInt32LE(bytes.length, 24);
    central.writeUInt16LE(name.length, 28);
    central.writeUInt16LE(owner.length, 30);
    central.writeUInt32LE((((entry.dir ? 0o40755 : 0o100000 | entry.mode) << 16) | (entry.dir ? 0x10 : 0)) >>> 0, 38);
    central.writeUInt32LE(offset, 42);
    locals.push(local, name, owner, bytes);
    centrals.push(central, name, owner);
    offset += 30 + name.length + owner.length + bytes.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(members.length, 8);
  end.writeUInt16LE(members.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

// A Debian package: ar of debian-binary, control.tar.gz and data.tar.gz,
// each tar's members under ./ as dpkg-deb writes them.
function deb(control, data) {
  const underDot = (members) => [{ path: '.', dir: true },
    ...members.map((entry) => ({ ...entry, path: `./${entry.path}` }))];
  const controlText = `${Object.entries(control).map(([key, value]) => `${key}: ${value}`).join('\n')}\n`;
  const parts = [['debian-binary', Buffer.from('2.0\n')],
    ['control.tar.gz', gzipSync(tar(underDot([{ path: 'control', bytes: Buffer.from(controlText), mode: 0o644 }])))],
    ['data.tar.gz', gzipSync(tar(underDot(data)))]];
  const chunks = [Buffer.from('!<arch>\n')];
  for (const [name, bytes] of parts) {
    const header = [name.padEnd(16), String(epoch).padEnd(12), '0'.padEnd(6), '0'.padEnd(6), '100644'.padEnd(8),
      String(bytes.length).padEnd(10), '`\n'].join('');
    chunks.push(Buffer.from(header, 'latin1'), bytes, Buffer.alloc(bytes.length % 2, '\n'));
  }
  return Buffer.concat(chunks);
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
  const manual = '.TH DVB-SHIFT 1\n.SH NAME\ndvb-shift \\- carries a DVB shift over\n';
  const noticesText = ['dvb-shift', '', 'Licence: the MIT License (MIT), in LICENSE.', '',
    `Built into the program: ${runtime.name} ${runtime.version} (source ${runtime.source} ${runtime.sourceVersion}),`,
    'under LGPL-2.1-or-later: its copyright file is notices/glibc.copyright.', ''].join('\n');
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
      'dvb-shift': elfProgram(62), 'dvb-shift.1': manual, README: tarballReadme, NEWS: datedNews, LICENSE: licence,
      'NOTICES.txt': noticesText, ...notices,
    },
    windows: Object.fromEntries(Object.entries({
      'dvb-shift.txt': windowsManual, 'README.txt': tarballReadme, 'NEWS.txt': windowsNews, 'LICENSE.txt': licence,
      'NOTICES.txt': noticesText, ...Object.fromEntries(Object.entries(notices).map(([path, bytes]) => [`${path}.txt`, bytes])),
    }).map(([path, bytes]) => [path, crlf(bytes)]).concat([['dvb-shift.exe', peProgram(0x8664)]])),
    // The i686 zip holds the same but its program, as does the armel package.
    windowsI686Program: peProgram(0x14c),
    armelProgram: armProgram(4),
    deb: {
      control: { Package: 'dvb-shift', Version: version, Architecture: 'amd64', Maintainer: 'dvb-shift <dvb-shift@example.org>',
        'Built-Using': sourcePin, Description: 'carries a DVB shift over' },
      files: { 'usr/bin/dvb-shift': elfProgram(62), 'usr/share/man/man1/dvb-shift.1.gz': gzipSync(manual),
        'usr/share/doc/dvb-shift/copyright': copyright, 'usr/share/doc/dvb-shift/changelog.gz': gzipSync(changelog) },
    },
    // The source tarball's files, but as git archive writes them in.
    sourceTarball: (commit) => ({ ...source, 'packaging/release-commit': `${commit}\n`, 'packaging/release-epoch': `${epoch}\n` }),
    buildRecord: new Map([...pinned.values()].map((entry) => [entry.name, entry.version])),
    // Members of each archive after they are listed, and the SBOM after it
    // is written, as a faulty writer might leave them.
    members: (name, members) => members,
    // Artifacts left out of the release.
    without: [],
    sbom: (bom) => bom,
    // SHA256SUMS's lines after they are written.
    sums: (lines) => lines,
  };
}

const tarballName = `dvb-shift-${version}-linux-x86_64`;
const windowsName = `dvb-shift-${version}-windows-x86_64`;
const windowsI686Name = `dvb-shift-${version}-windows-i686`;
const armelDebName = `dvb-shift_${version}_armel.deb`;
const sourceName = `dvb-shift-${version}`;
const debName = `dvb-shift_${version}_amd64.deb`;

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
  const artifacts = {
    [`${tarballName}.tar.gz`]: gzipSync(tar(release.members(tarballName,
      folder(tarballName, release.tarball, ['dvb-shift'])))),
    [debName]: deb(release.deb.control, release.members(debName,
      folder('usr', Object.fromEntries(Object.entries(release.deb.files).map(([path, bytes]) => [path.slice(4), bytes])),
        ['bin/dvb-shift']))),
    [armelDebName]: deb({ ...release.deb.control, Architecture: 'armel' }, release.members(armelDebName,
      folder('usr', Object.fromEntries(Object.entries({ ...release.deb.files, 'usr/bin/dvb-shift': release.armelProgram })
        .map(([path, bytes]) => [path.slice(4), bytes])), ['bin/dvb-shift']))),
    [`${windowsName}.zip`]: zip(release.members(windowsName,
      folder(windowsName, release.windows, ['dvb-shift.exe']).sort(byPath))),
    [`${windowsI686Name}.zip`]: zip(release.members(windowsI686Name,
      folder(windowsI686Name, { ...release.windows, 'dvb-shift.exe': release.windowsI686Program }, ['dvb-shift.exe'])
        .sort(byPath))),
    [`${sourceName}.tar.gz`]: gzipSync(tar(release.members(sourceName, folder(sourceName, release.sourceTarball(commit))))),
  };
  for (const name of release.without) {
    delete artifacts[name];
  }
  for (const [name, bytes] of Object.entries(artifacts)) {
    put(join(dist, name), bytes);
  }
  // The SBOM by the release's own writer, from each build's runtimes.
  const runtimes = `${runtime.name} ${runtime.version} ${runtime.source} ${runtime.sourceVersion} ${runtime.architecture}` +
    ` ${runtime.source}=${runtime.sourceVersion} libc.a\n`;
  put(join(root, 'runtime-packages.txt'), runtimes);
  const bom = text(process.execPath, [join(sourceDir, 'packaging/release/sbom/sbom.mjs'), version, String(epoch), commit,
    ...Object.keys(artifacts).map((name) => (name === `${sourceName}.tar.gz` ? join(dist, name) : `${join(dist, name)}=${root}`))]);
  put(join(dist, `${sourceName}.cdx.json`), `${JSON.stringify(release.sbom(JSON.parse(bom)), null, 2)}\n`);
  const sums = [...Object.keys(artifacts), `${sourceName}.cdx.json`].sort()
    .map((name) => `${createHash('sha256').update(readFileSync(join(dist, name))).digest('hex')}  ${name}\n`);
  put(join(dist, 'SHA256SUMS'), release.sums(sums).join(''));
  put(join(dist, `${sourceName}.buildinfo`), ['Format: dvb-shift build record 1', 'Source: dvb-shift', `Version: ${version}`,
    `Commit: ${commit}`, `Source-Date-Epoch: ${epoch}`, `Build-Architecture: ${runtime.architecture}`,
    `Node-Version: ${process.versions.node}`, 'Toolchain-Packages:',
    ...[...release.buildRecord].sort().map(([name, pinnedVersion]) => ` ${name} (= ${pinnedVersion})`), ''].join('\n'));
  return { dist, tree };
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
      release.members = (name, members) => (name === tarballName ? members.reverse() : members);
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
      release.members = (name, members) => (name === tarballName ? members.map((entry) => ({ ...entry, owner: '1000/1000' })) : members);
    },
    says: `dist/${tarballName}.tar.gz: ${tarballName} belongs to 1000/1000, not to root (0/0)` },
  { fault: "the Windows zip's entries owned by the user who built it, as zip writes them from a stage not packed under fakeroot",
    breaks: (release) => {
      release.members = (name, members) => (name === windowsName ? members.map((entry) => ({ ...entry, owner: '1000/1000' })) : members);
    },
    says: `dist/${windowsName}.zip: ${windowsName} belongs to 1000/1000, not to root (0/0)` },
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
    says: `dist/SHA256SUMS: gives ${tarballName}.tar.gz as` },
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
      release.members = (name, members) => (name === tarballName
        ? [{ path: 'LICENSE', bytes: Buffer.from(release.tarball.LICENSE), mode: 0o644 }, ...members] : members);
    },
    says: `dist/${tarballName}.tar.gz: LICENSE lies outside its folder ${tarballName}/` },
  { fault: "the x86-64 tarball's program built for 64-bit ARM",
    breaks: (release) => {
      release.tarball['dvb-shift'] = elfProgram(183);
    },
    says: `dist/${tarballName}.tar.gz: ${tarballName}/dvb-shift is built for ELF machine AArch64, not for x86_64` },
  { fault: "the amd64 package's program linked dynamically",
    breaks: (release) => {
      release.deb.files['usr/bin/dvb-shift'] = elfProgram(62, 'interpreter');
    },
    says: `dist/${debName}: usr/bin/dvb-shift is not linked statically` },
  { fault: "the Windows zip's program built for 32-bit x86",
    breaks: (release) => {
      release.windows['dvb-shift.exe'] = peProgram(0x14c);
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
      release.windowsI686Program = peProgram(0x8664);
    },
    says: `dist/${windowsI686Name}.zip: ${windowsI686Name}/dvb-shift.exe is not a 32-bit x86 Windows program` },
  { fault: 'the release without its Windows i686 zip',
    breaks: (release) => {
      release.without.push(`${windowsI686Name}.zip`);
    },
    says: `dist: ${windowsI686Name}.zip, which the README offers, is missing` },
  { fault: "the armel package's program built for ARMv6, which an ARM926 does not run",
    breaks: (release) => {
      release.armelProgram = armProgram(6);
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
for (const { entry, status, output } of outcomes) {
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
console.log(`${outcomes.length - failed} of ${outcomes.length} as expected`);
process.exit(failed > 0 ? 1 : 0);
