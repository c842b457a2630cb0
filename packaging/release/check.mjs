// Checks a finished release as its users and redistributors meet it, and
// fails, naming every fault, unless:
// - the release holds the files the README's download table names, and no
//   others; every archive holds its program, built for the architecture its
//   name promises, its manual, NEWS and its notices, and every licence text
//   those notices cite, each runtime's copyright file named after its source
//   package; each Debian package is of the architecture its README row
//   names; the Windows zip holds only the program and texts named .txt, its
//   own texts with Windows line ends; the source tarball is the commit's
//   tree (or, built where there is no history, the unpacked tree it was
//   built in);
// - every download holds dvb-shift's LICENSE (LICENSE.txt in CR LF in the
//   Windows zip; a Debian package's copyright file gives it as Expat, with
//   its text, and says the program is linked statically), every NOTICES.txt
//   gives it and reserves no rights, and the SBOM gives dvb-shift and its
//   files MIT; a Linux tarball holds the user's README, not README.md; the
//   Windows zip's manual and NEWS are written for Windows, every text in it
//   ends its lines in CR LF, and every title's underline is as long as the
//   title; the page's notice names no file or member of which its
//   WebAssembly holds nothing, and none that it holds is left out;
// - every archive lists its members sorted by name, so that its bytes do not
//   depend on the order a file system gives, and every tar member belongs to
//   root (0/0) whoever built it;
// - the SBOM, dated at the release time, names each file with the SHA-256
//   of its real bytes, and under each program the runtimes built into it,
//   as dpkg knows them (the package's own version and architecture, the
//   source of its code, also as its ancestor), at least those whose code
//   the program's bytes show, each with the licence its notices give;
//   every component has its dependencies, none where it has none;
// - the notices of each download, and the Debian package's Built-Using,
//   name those same runtimes; SHA256SUMS matches the files;
// - the build record names, at their installed versions, the runtimes, the
//   package of each compiler and linker the builds used (as their CMake
//   files say) and of the tools that packed the archives, and the version
//   of Node.js; and every package it names is installed at that version.
// Only Node's own modules, and Debian's dpkg, dpkg-deb, git and llvm-nm.
//
//   node packaging/release/check.mjs [DIST_DIR [SOURCE_DIR]]
//
// SOURCE_DIR (default: the current folder) is the tree the release was
// built from: its README.md, CMakeLists.txt, LICENSE, git history and the
// build/ folders the release's builds left. DIST_DIR defaults to its dist/.
import { execFileSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import { existsSync, readdirSync, readFileSync, realpathSync } from 'node:fs';
import { basename, join, relative, resolve } from 'node:path';
import { gunzipSync, inflateRawSync } from 'node:zlib';

const sourceDir = resolve(process.argv[3] ?? '.');
const dist = relative(sourceDir, resolve(process.argv[2] ?? join(sourceDir, 'dist'))) || '.';
// Every path below but the release's own is the source tree's.
process.chdir(sourceDir);
// Each fault once, however many runtimes or downloads share it.
const faults = new Set();
const fault = (where, message) => faults.add(`${where}: ${message}`);
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
const run = (program, args, options = {}) => execFileSync(program, args, { maxBuffer: 1 << 28, ...options });
const runText = (program, args) => run(program, args, { encoding: 'utf8' });
const tryText = (program, args) => {
  try {
    return run(program, args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] });
  } catch {
    return null;
  }
};

// ---- Archives, read as plain member lists: { path, mode, type, bytes }.

function readTar(bytes) {
  const members = [];
  let longName = null;
  let paxPath = null;
  for (let at = 0; at + 512 <= bytes.length;) {
    const header = bytes.subarray(at, at + 512);
    if (header.every((byte) => byte === 0)) {
      break;
    }
    const text = (from, length) => header.subarray(from, from + length).toString('latin1').replace(/\0.*$/s, '');
    const number = (from, length) => parseInt(text(from, length).trim() || '0', 8);
    const size = number(124, 12);
    const type = text(156, 1) || '0';
    const body = bytes.subarray(at + 512, at + 512 + size);
    at += 512 + Math.ceil(size / 512) * 512;
    if (type === 'L') {
      longName = body.toString('utf8').replace(/\0.*$/s, '');
      continue;
    }
    if (type === 'x' || type === 'g') {
      const path = /(?:^|\n)\d+ path=([^\n]*)\n/.exec(body.toString('utf8'));
      if (type === 'x' && path) {
        paxPath = path[1];
      }
      continue;
    }
    const prefix = text(345, 155);
    let path = longName ?? paxPath ?? (prefix ? `${prefix}/${text(0, 100)}` : text(0, 100));
    longName = paxPath = null;
    path = path.replace(/^\.\//, '').replace(/\/$/, '');
    if (path === '' || path === '.') {
      continue;
    }
    members.push({ path, mode: number(100, 8) & 0o7777, type: type === '5' ? 'dir' : type === '2' ? 'link' : 'file',
      bytes: body, owner: `${number(108, 8)}/${number(116, 8)}` });
  }
  return members;
}

function readZip(bytes) {
  let end = bytes.length - 22;
  while (end >= 0 && bytes.readUInt32LE(end) !== 0x06054b50) {
    end -= 1;
  }
  if (end < 0) {
    throw new Error('no end of central directory: not a zip');
  }
  const count = bytes.readUInt16LE(end + 10);
  const members = [];
  for (let at = bytes.readUInt32LE(end + 16), index = 0; index < count; index += 1) {
    const method = bytes.readUInt16LE(at + 10);
    const compressedSize = bytes.readUInt32LE(at + 20);
    const nameLength = bytes.readUInt16LE(at + 28);
    const extraLength = bytes.readUInt16LE(at + 30);
    const commentLength = bytes.readUInt16LE(at + 32);
    const unixMode = bytes.readUInt32LE(at + 38) >>> 16;
    const local = bytes.readUInt32LE(at + 42);
    const rawName = bytes.subarray(at + 46, at + 46 + nameLength).toString('utf8');
    at += 46 + nameLength + extraLength + commentLength;
    const dataStart = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
    const data = bytes.subarray(dataStart, dataStart + compressedSize);
    const isDir = rawName.endsWith('/');
    members.push({ path: rawName.replace(/\/$/, ''), mode: unixMode & 0o7777, type: isDir ? 'dir' : 'file',
      bytes: method === 8 ? inflateRawSync(data) : data });
  }
  return members;
}

// Sorted by name: each folder's entries in byte order of their names, a
// folder's contents right after it (as tar --sort=name lists them), or the
// whole paths in byte order (as `sort` gives them to zip), or so with each
// folder's name ending in its slash (as git lists a tree).
function byteOrder(a, b) {
  return Buffer.compare(Buffer.from(a), Buffer.from(b));
}
function treeOrder(a, b) {
  const left = a.split('/');
  const right = b.split('/');
  for (let index = 0; index < Math.min(left.length, right.length); index += 1) {
    const order = byteOrder(left[index], right[index]);
    if (order !== 0) {
      return order;
    }
  }
  return left.length - right.length;
}
function checkSorted(where, members) {
  const paths = members.map((member) => member.path);
  const folderPaths = members.map((member) => (member.type === 'dir' ? `${member.path}/` : member.path));
  const sortedBy = (order, list) => list.every((path, index) => index === 0 || order(list[index - 1], path) < 0);
  if (!sortedBy(treeOrder, paths) && !sortedBy(byteOrder, paths) && !sortedBy(byteOrder, folderPaths)) {
    const index = paths.findIndex((path, at) => at > 0 && treeOrder(paths[at - 1], path) > 0);
    fault(where, `members not sorted by name: ${paths[index - 1]} before ${paths[index]}`);
  }
}

// ---- What a program is built for, from its own header.

// The ELF machine that each architecture's name stands for, Debian's and
// the tarballs' names alike.
const elfMachines = { amd64: 62, x86_64: 62, arm64: 183, aarch64: 183, armhf: 40, armel: 40, armv6: 40, i386: 3, i686: 3 };
function elfMachine(bytes) {
  if (bytes.length < 20 || bytes.readUInt32BE(0) !== 0x7f454c46) {
    return null;
  }
  return bytes[5] === 2 ? bytes.readUInt16BE(18) : bytes.readUInt16LE(18);
}
function isStaticElf(bytes) {
  const is64 = bytes[4] === 2;
  const phoff = is64 ? Number(bytes.readBigUInt64LE(32)) : bytes.readUInt32LE(28);
  const phentsize = bytes.readUInt16LE(is64 ? 54 : 42);
  const phnum = bytes.readUInt16LE(is64 ? 56 : 44);
  for (let index = 0; index < phnum; index += 1) {
    if (bytes.readUInt32LE(phoff + index * phentsize) === 3) { // PT_INTERP
      return false;
    }
  }
  return true;
}
function peMachine(bytes) {
  if (bytes.length < 64 || bytes.toString('latin1', 0, 2) !== 'MZ') {
    return null;
  }
  const pe = bytes.readUInt32LE(0x3c);
  return bytes.toString('latin1', pe, pe + 4) === 'PE\0\0' ? bytes.readUInt16LE(pe + 4) : null;
}

// ---- What dpkg knows.

const packageFiles = new Map();
function filesOfPackage(name) {
  if (!packageFiles.has(name)) {
    packageFiles.set(name, (tryText('dpkg-query', ['-L', name]) ?? '').split('\n').filter(Boolean));
  }
  return packageFiles.get(name);
}
// A package's version, and the sources its code comes from: the source
// package it is built from, and those its Built-Using names (a cross
// toolchain's C library is built from its cross source package, using
// glibc's).
function installed(name) {
  const line = tryText('dpkg-query',
    ['-W', '-f=${Version}|${source:Package}|${source:Version}|${Built-Using}|${Architecture}', name]);
  if (!line) {
    return null;
  }
  const [version, source, sourceVersion, builtUsing, architecture] = line.split('|');
  const sources = [`${source} (= ${sourceVersion})`, ...builtUsing.split(',').map((pin) => pin.trim()).filter(Boolean)];
  return { version, source, sourceVersion, sources, architecture };
}

// The copyright files of the installed packages built from each source.
let copyrightsBySource = null;
function copyrightsOf(source) {
  if (!copyrightsBySource) {
    copyrightsBySource = new Map();
    for (const line of runText('dpkg-query', ['-W', '-f=${Package} ${source:Package}\n']).split('\n')) {
      const [name, from] = line.split(' ');
      const file = `/usr/share/doc/${name}/copyright`;
      if (from && existsSync(file)) {
        copyrightsBySource.set(from, [...(copyrightsBySource.get(from) ?? []), file]);
      }
    }
  }
  return copyrightsBySource.get(source) ?? [];
}
// With /bin a link to /usr/bin, dpkg may know a program by either path.
function ownerOf(file) {
  const path = realpathSync(file);
  for (const candidate of [path, path.replace(/^\/usr\//, '/')]) {
    const line = tryText('dpkg-query', ['-S', candidate]);
    if (line) {
      return line.split(':')[0].split(', ')[0];
    }
  }
  return null;
}

// ---- The release.

const readme = readFileSync('README.md', 'utf8');
const version = /^ *VERSION ([0-9][0-9.]*)$/m.exec(readFileSync('CMakeLists.txt', 'utf8'))?.[1];
const files = readdirSync(dist).sort();
const sourceName = `dvb-shift-${version}`;
const sbomName = `${sourceName}.cdx.json`;
const buildRecordName = `${sourceName}.buildinfo`;
const artifactNames = files.filter((name) => ![sbomName, buildRecordName, 'SHA256SUMS'].includes(name));

// The files the README's download table offers, VERSION in their names
// standing for the version, which only CMakeLists.txt writes.
const downloads = /^## Download and install\n([^]*?)^## /m.exec(readme)?.[1] ?? '';
const offered = [...downloads.matchAll(/^\| [^|]+ \| `(dvb-shift[^`]+)`/gm)]
  .map((row) => row[1].replaceAll('VERSION', version));
if (offered.length === 0) {
  fault('README.md', 'its download table names no files');
}
for (const written of new Set(readme.match(/\b[0-9]+\.[0-9]+\.[0-9]+\b/g) ?? [])) {
  if (written === version) {
    fault('README.md', `writes the version ${version}, which CMakeLists.txt alone gives`);
  }
}
for (const name of offered) {
  if (!files.includes(name)) {
    fault(dist, `${name}, which the README offers, is missing`);
  }
}
for (const name of artifactNames) {
  if (!offered.includes(name)) {
    fault(`${dist}/${name}`, 'the README offers no such file');
  }
}
for (const name of [sbomName, buildRecordName, 'SHA256SUMS']) {
  if (!files.includes(name)) {
    fault(dist, `${name} is missing`);
  }
}

// Every member of every archive, and what each program's bytes show of the
// runtimes in it.
const archives = new Map();
const evidence = new Map();
for (const name of artifactNames) {
  const path = join(dist, name);
  try {
    if (name.endsWith('.deb')) {
      archives.set(name, readTar(run('dpkg-deb', ['--fsys-tarfile', path])));
    } else if (name.endsWith('.tar.gz')) {
      archives.set(name, readTar(gunzipSync(readFileSync(path))));
    } else if (name.endsWith('.zip')) {
      archives.set(name, readZip(readFileSync(path)));
    }
  } catch (error) {
    fault(`${dist}/${name}`, `cannot be read: ${error.message}`);
  }
}

const member = (members, path) => members.find((entry) => entry.path === path && entry.type === 'file');
const requireMember = (name, members, path, what) => {
  const found = member(members, path);
  if (!found) {
    fault(`${dist}/${name}`, `holds no ${what} (${path})`);
  }
  return found;
};

function checkManual(name, manual, path) {
  const text = (path.endsWith('.gz') ? gunzipSync(manual.bytes) : manual.bytes).toString('utf8');
  if (!/^\.(Dd|TH)\b/m.test(text) || !/^\.S[hH] NAME$/m.test(text)) {
    fault(`${dist}/${name}`, `${path} is not a manual page`);
  }
}

function checkProgram(name, program, arch) {
  const machine = elfMachine(program.bytes);
  if (arch === 'windows-x86_64') {
    if (peMachine(program.bytes) !== 0x8664) {
      fault(`${dist}/${name}`, `${program.path} is not an x86-64 Windows program`);
    }
  } else if (!(arch in elfMachines)) {
    fault(`${dist}/${name}`, `is named for the architecture ${arch}, which no download is built for`);
  } else if (machine !== elfMachines[arch]) {
    fault(`${dist}/${name}`, `${program.path} is built for ELF machine ${machine}, not for ${arch} (${elfMachines[arch]})`);
  } else if (!isStaticElf(program.bytes)) {
    fault(`${dist}/${name}`, `${program.path} is not linked statically`);
  }
  if ((program.mode & 0o111) !== 0o111) {
    fault(`${dist}/${name}`, `${program.path} is not executable (mode ${program.mode.toString(8)})`);
  }
  // Runtimes whose code shows in the program: each must come from a runtime
  // package that holds the library it is linked from.
  const text = program.bytes.toString('latin1');
  const shown = [];
  if (text.includes('Fatal glibc error')) {
    shown.push({ what: 'glibc', library: /\/libc\.a$/ });
  }
  if (text.includes('No error information')) {
    shown.push({ what: 'musl', library: /-linux-musl[a-z]*\/libc\.a$/ });
  }
  if (text.includes('Mingw-w64 runtime failure')) {
    shown.push({ what: 'the mingw-w64 runtime', library: /\/libmingwex\.a$/ });
  }
  if (text.includes('GCC: (')) {
    shown.push({ what: "GCC's runtime", library: /\/libgcc\.a$/ });
  }
  if (text.includes('AGFzbQ') || text.startsWith('\0asm')) {
    shown.push({ what: "emscripten's C library", library: /wasm32-emscripten\/libc\.a$/ });
  }
  evidence.set(name, [...(evidence.get(name) ?? []), ...shown]);
}

// The licence texts a notice cites: by their path on a Debian system.
function citedLicences(text) {
  return [...text.matchAll(/\/usr\/share\/common-licenses\/([A-Za-z0-9.+-]*[A-Za-z0-9+])/g)].map((cite) => cite[1]);
}

// A text as a notice carries it: as it is, or, for Windows, with CRLF line
// ends and named .txt.
function sameText(copy, original) {
  return copy.equals(original) || Buffer.from(copy.toString('latin1').replace(/\r\n/g, '\n'), 'latin1').equals(original);
}
const noticeFile = (members, path) => member(members, path) ?? member(members, `${path}.txt`);

// Notices in an archive's folder: NOTICES.txt, and in notices/ the Debian
// copyright file of each runtime and every licence text those cite.
// NOTICES.txt gives dvb-shift's licence, and reserves no rights.
function checkNotices(name, members, top) {
  const notices = requireMember(name, members, `${top}NOTICES.txt`, 'NOTICES.txt');
  const noticesText = notices?.bytes.toString('utf8') ?? '';
  if (notices && !/Licence: the MIT License \(MIT\)/.test(noticesText)) {
    fault(`${dist}/${name}`, `${notices.path} does not give dvb-shift's licence, MIT`);
  }
  if (/all rights[^.]*reserved|reserves? all rights/i.test(noticesText)) {
    fault(`${dist}/${name}`, `${notices.path} reserves all rights`);
  }
  const folder = members.filter((entry) => entry.type === 'file' && entry.path.startsWith(`${top}notices/`));
  if (folder.length === 0) {
    fault(`${dist}/${name}`, `holds no ${top}notices/`);
  }
  const cited = new Set();
  for (const entry of [notices, ...folder].filter(Boolean)) {
    for (const licence of citedLicences(entry.bytes.toString('utf8'))) {
      cited.add(licence);
    }
    for (const mention of entry.bytes.toString('utf8').matchAll(/\bnotices\/([A-Za-z0-9][A-Za-z0-9._+-]*[A-Za-z0-9])/g)) {
      if (!noticeFile(members, `${top}notices/${mention[1]}`)) {
        fault(`${dist}/${name}`, `${entry.path} refers to notices/${mention[1]}, which it lacks`);
      }
    }
  }
  for (const licence of cited) {
    const system = `/usr/share/common-licenses/${licence}`;
    if (!existsSync(system)) {
      fault(`${dist}/${name}`, `its notices cite ${system}, a licence text Debian does not have`);
      continue;
    }
    const text = readFileSync(system);
    const copy = noticeFile(members, `${top}notices/${licence}`) ??
      noticeFile(members, `${top}notices/${basename(realpathSync(system))}`);
    if (!copy) {
      fault(`${dist}/${name}`, `its notices cite the licence ${licence}, whose text is not in ${top}notices/`);
    } else if (!sameText(copy.bytes, text)) {
      fault(`${dist}/${name}`, `${copy.path} is not the text of ${licence}`);
    }
  }
  return { notices, folder };
}

// In the Windows zip every file but the program is a text that Explorer
// opens by its .txt, and the texts written for it have Windows line ends,
// which every Notepad shows as lines; the copyright files are Debian's bytes.
function checkWindowsTexts(name, members, top) {
  for (const entry of members.filter((candidate) => candidate.type === 'file')) {
    if (entry.path !== `${top}dvb-shift.exe` && !entry.path.endsWith('.txt')) {
      fault(`${dist}/${name}`, `${entry.path} is not named .txt, which Windows opens as text`);
    }
  }
  for (const entry of members.filter((candidate) => candidate.type === 'file' && candidate.path.endsWith('.txt'))) {
    if (/(^|[^\r])\n/.test(entry.bytes.toString('latin1'))) {
      fault(`${dist}/${name}`, `${entry.path} has lines that do not end in CR LF`);
    }
  }
  const text = (file) => member(members, `${top}${file}`)?.bytes.toString('utf8').replace(/\r\n/g, '\n');
  // The manual is written for Command Prompt and PowerShell, not the Linux
  // man page: -1 where a Unix shell shows 255, no bash pipes or signals.
  const manual = text('dvb-shift.txt');
  if (manual !== undefined) {
    for (const needed of ['%ERRORLEVEL%', '$LASTEXITCODE', '-1 ', 'type answers.txt | dvb-shift.exe', 'Double-clicked']) {
      if (!manual.includes(needed)) {
        fault(`${dist}/${name}`, `${top}dvb-shift.txt, the manual for Windows, does not say "${needed}"`);
      }
    }
    for (const unix of ['255', 'SIGPIPE', 'scanf(3)', 'printf ', '$(']) {
      if (manual.includes(unix)) {
        fault(`${dist}/${name}`, `${top}dvb-shift.txt, the manual for Windows, speaks of "${unix}", which Windows does not know`);
      }
    }
    checkUnderlines(name, `${top}dvb-shift.txt`, manual);
  }
  const readmeText = text('README.txt');
  if (readmeText !== undefined) {
    checkUnderlines(name, `${top}README.txt`, readmeText);
  }
  // NEWS for Windows users: nothing of how dvb-shift is built and tested.
  const news = text('NEWS.txt');
  for (const word of ['AddressSanitizer', 'libFuzzer', 'wine', 'SBOM', 'Linux:', 'Building:']) {
    if (news?.includes(word)) {
      fault(`${dist}/${name}`, `${top}NEWS.txt, for Windows users, speaks of ${word}`);
    }
  }
  if (news !== undefined && !news.includes(`\ndvb-shift ${version}\n`)) {
    fault(`${dist}/${name}`, `${top}NEWS.txt has no entry for ${version}`);
  }
}

// A title's underline (=== or ---) is as long as the title.
function checkUnderlines(name, path, text) {
  const lines = text.split('\n');
  lines.forEach((line, index) => {
    if (index > 0 && /^(=+|-+)$/.test(line) && lines[index - 1].trim() !== '' && line.length !== lines[index - 1].length) {
      fault(`${dist}/${name}`, `${path}: the underline of "${lines[index - 1]}" is ${line.length} characters, the title ${lines[index - 1].length}`);
    }
  });
}

// dvb-shift's licence, LICENSE of the source tree, in every download: as it
// is, or in the Windows zip with Windows line ends.
const ownLicence = readFileSync('LICENSE');
function checkLicence(name, members, path, windows) {
  const copy = requireMember(name, members, path, 'licence');
  if (!copy) {
    return;
  }
  const expected = windows ? Buffer.from(ownLicence.toString('latin1').replace(/\n/g, '\r\n'), 'latin1') : ownLicence;
  if (!copy.bytes.equals(expected)) {
    fault(`${dist}/${name}`, `${path} is not dvb-shift's LICENSE${windows ? ' with Windows line ends' : ''}`);
  }
}

// The Debian package's copyright file gives dvb-shift's licence, with its
// text, and says how the program was linked as it truly was.
function checkDebianCopyright(name, copyright) {
  const text = copyright.bytes.toString('utf8');
  if (!/^Files: \*\nCopyright: [^\n]+\nLicense: Expat$/m.test(text) || !/^License: Expat\n Permission is hereby granted/m.test(text)) {
    fault(`${dist}/${name}`, 'its copyright file does not give dvb-shift the MIT (Expat) licence with its text');
  }
  if (!text.includes('linked statically') || !text.includes('Built-Using')) {
    fault(`${dist}/${name}`, 'its copyright file does not say that the program is linked statically, with its Built-Using');
  }
}

// A tarball's README is the user's, of the program beside it, not the
// developers' README.md.
function checkTarballReadme(name, members, top) {
  const readmeFile = requireMember(name, members, `${top}README`, 'README');
  if (member(members, `${top}README.md`)) {
    fault(`${dist}/${name}`, 'holds the developers\' README.md');
  }
  if (!readmeFile) {
    return;
  }
  const text = readmeFile.bytes.toString('utf8');
  for (const needed of [`dvb-shift ${version}`, './dvb-shift', 'dvb-shift.1', 'NOTICES.txt', 'LICENSE', 'SHA256SUMS']) {
    if (!text.includes(needed)) {
      fault(`${dist}/${name}`, `its README does not speak of ${needed}`);
    }
  }
  checkUnderlines(name, `${top}README`, text);
}

const buildRecord = files.includes(buildRecordName) ? readFileSync(join(dist, buildRecordName), 'utf8') : '';
const commit = /^Commit: ([0-9a-f]{40})$/m.exec(buildRecord)?.[1];
const noticesOf = new Map();
for (const [name, members] of archives) {
  checkSorted(`${dist}/${name}`, members);
  // Whoever built it, every member of a tar belongs to root.
  const owned = members.find((entry) => entry.owner !== undefined && entry.owner !== '0/0');
  if (owned) {
    fault(`${dist}/${name}`, `${owned.path} belongs to ${owned.owner}, not to root (0/0)`);
  }
  const linuxTarball = new RegExp(`^dvb-shift-${version}-linux-([a-z0-9_]+)\\.tar\\.gz$`).exec(name);
  const deb = new RegExp(`^dvb-shift_${version}_([a-z0-9]+)\\.deb$`).exec(name);
  const top = `${name.replace(/\.(tar\.gz|zip)$/, '')}/`;
  const outside = members.find((entry) => !deb && `${entry.path}/` !== top && !entry.path.startsWith(top));
  if (outside) {
    fault(`${dist}/${name}`, `${outside.path} lies outside its folder ${top}`);
  }
  if (linuxTarball) {
    const program = requireMember(name, members, `${top}dvb-shift`, 'program');
    if (program) {
      checkProgram(name, program, linuxTarball[1]);
    }
    const manual = requireMember(name, members, `${top}dvb-shift.1`, 'manual page');
    if (manual) {
      checkManual(name, manual, manual.path);
    }
    checkTarballReadme(name, members, top);
    checkLicence(name, members, `${top}LICENSE`, false);
    requireMember(name, members, `${top}NEWS`, 'NEWS');
    noticesOf.set(name, checkNotices(name, members, top));
  } else if (deb) {
    const arch = deb[1];
    const fields = runText('dpkg-deb', ['-f', join(dist, name), 'Package', 'Version', 'Architecture']);
    const expected = `Package: dvb-shift\nVersion: ${version}\nArchitecture: ${arch}\n`;
    if (fields !== expected) {
      fault(`${dist}/${name}`, `its control fields say\n${fields}where its name and README row say\n${expected}`);
    }
    const program = requireMember(name, members, 'usr/bin/dvb-shift', 'program');
    if (program) {
      checkProgram(name, program, arch);
    }
    const manual = requireMember(name, members, 'usr/share/man/man1/dvb-shift.1.gz', 'manual page');
    if (manual) {
      checkManual(name, manual, manual.path);
    }
    const copyright = requireMember(name, members, 'usr/share/doc/dvb-shift/copyright', 'copyright file');
    if (copyright) {
      checkDebianCopyright(name, copyright);
    }
    requireMember(name, members, 'usr/share/doc/dvb-shift/changelog.gz', 'changelog');
    for (const licence of copyright ? citedLicences(copyright.bytes.toString('utf8')) : []) {
      if (!existsSync(`/usr/share/common-licenses/${licence}`)) {
        fault(`${dist}/${name}`, `its copyright file cites /usr/share/common-licenses/${licence}, a licence text Debian does not have`);
      }
    }
    // "LGPL-2.1+ (/usr/share/common-licenses/LGPL-2.1)": the text cited
    // beside a licence's name is that licence's.
    const named = /([A-Za-z][A-Za-z0-9.-]*[A-Za-z0-9])\+? \(\/usr\/share\/common-licenses\/([^)\s]*)\)/g;
    for (const [, licence, text] of copyright ? copyright.bytes.toString('utf8').matchAll(named) : []) {
      if (text !== licence) {
        fault(`${dist}/${name}`, `its copyright file gives ${licence} the text /usr/share/common-licenses/${text}`);
      }
    }
    noticesOf.set(name, { notices: copyright, folder: [] });
  } else if (name === `dvb-shift-${version}-windows-x86_64.zip`) {
    const program = requireMember(name, members, `${top}dvb-shift.exe`, 'program');
    if (program) {
      checkProgram(name, program, 'windows-x86_64');
    }
    requireMember(name, members, `${top}README.txt`, 'README.txt');
    requireMember(name, members, `${top}NEWS.txt`, 'NEWS.txt');
    checkWindowsTexts(name, members, top);
    requireMember(name, members, `${top}dvb-shift.txt`, 'manual');
    checkLicence(name, members, `${top}LICENSE.txt`, true);
    noticesOf.set(name, checkNotices(name, members, top));
  } else if (name === `dvb-shift-${version}-web.zip`) {
    const page = requireMember(name, members, `${top}index.html`, 'page (index.html)');
    if (page) {
      const shown = [];
      if (members.some((entry) => entry.type === 'file' && (entry.bytes.includes('AGFzbQ') ||
          entry.bytes.subarray(0, 4).toString('latin1') === '\0asm'))) {
        shown.push({ what: "emscripten's C library", library: /wasm32-emscripten\/libc\.a$/ });
      } else {
        fault(`${dist}/${name}`, 'holds no WebAssembly module: the page has no core');
      }
      evidence.set(name, shown);
    }
    requireMember(name, members, `${top}NEWS`, 'NEWS');
    checkLicence(name, members, `${top}LICENSE`, false);
    noticesOf.set(name, checkNotices(name, members, top));
    if (page) {
      checkPageNotice(name, page, noticesOf.get(name).notices);
    }
  } else if (name === `${sourceName}.tar.gz`) {
    checkLicence(name, members, `${top}LICENSE`, false);
    checkSourceTarball(name, members, top);
  }
}

// The page's notice names only what its WebAssembly holds. Under LTO the
// link loads members it later drops, so what the module holds is read from
// the module: its exports and, in the symbol map that the web build's link
// wrote of that very module, its functions. Each file or member the notice
// names must define one of them; each runtime function the module holds
// must come from a file or member the notice names.
function checkPageNotice(name, page, notices) {
  const where = `${dist}/${name}`;
  const html = page.bytes.toString('latin1');
  const at = html.indexOf('AGFzbQ');
  const module = at < 0 ? null : Buffer.from(/^[A-Za-z0-9+/]+=*/.exec(html.slice(at))[0], 'base64');
  const built = 'build/web/web/dvb-shift-page-core.wasm';
  if (!module || !existsSync(built) || !existsSync(`${built}.symbols`) || !module.equals(readFileSync(built))) {
    fault(where, `its page's WebAssembly is not ${built}, whose symbol map tells what it holds`);
    return;
  }
  const held = new Set(readFileSync(`${built}.symbols`, 'utf8').split('\n')
    .map((line) => /^[0-9]+:(.+)$/.exec(line)?.[1]).filter(Boolean));
  for (const exported of wasmFunctionExports(module)) {
    held.add(exported);
  }
  // What each loaded file and member defines, by the link's trace.
  const trace = readFileSync('build/web/dvb-shift-page-core.map', 'utf8');
  const paths = new Set([...trace.matchAll(/^(\/[^\s()]+\.(?:a|o))(?:\(|$)/gm)].map((match) => match[1]));
  const defines = new Map();
  const nm = tryText('sh', ['-c', 'command -v llvm-nm-14 || command -v llvm-nm'])?.trim();
  for (const path of paths) {
    for (const line of (nm ? tryText(nm, ['--defined-only', '-A', path]) ?? '' : '').split('\n')) {
      const definition = /^(\/[^ ]+?\.(?:a|o))(?::([^ :]+))?: [0-9a-f-]+ [TtWw] (.+)$/.exec(line);
      if (definition) {
        const key = definition[2] ? `${basename(definition[1])}(${definition[2]})` : basename(definition[1]);
        defines.set(key, [...(defines.get(key) ?? []), definition[3]]);
      }
    }
  }
  if (defines.size === 0) {
    fault(where, 'cannot read what the runtimes the page links define: no llvm-nm');
    return;
  }
  // "libc-optz.a: __errno_location.o, strlen.o", "crt1_reactor.o"
  const text = notices?.bytes.toString('utf8') ?? '';
  const named = [];
  for (const [, file, list] of text.matchAll(/^ {6}([A-Za-z0-9_.+-]+\.(?:a|o))(?:(?::|,) (.+))?$/gm)) {
    if (list && !list.includes(':') && /^[0-9]+ of its members$/.test(list)) {
      fault(where, `its NOTICES.txt counts members of ${file} without naming them`);
    } else if (list) {
      named.push(...list.split(', ').map((entry) => `${file}(${entry})`));
    } else {
      named.push(file);
    }
  }
  for (const entry of named) {
    if (!(defines.get(entry) ?? []).some((symbol) => held.has(symbol))) {
      fault(where, `its NOTICES.txt names ${entry}, of which the page's WebAssembly holds nothing`);
    }
  }
  for (const [entry, symbols] of defines) {
    const inModule = symbols.filter((symbol) => held.has(symbol));
    if (inModule.length > 0 && !named.includes(entry) &&
        !named.some((other) => (defines.get(other) ?? []).some((symbol) => inModule.includes(symbol)))) {
      fault(where, `its NOTICES.txt does not name ${entry}, whose ${inModule.join(', ')} the page's WebAssembly holds`);
    }
  }
}

// The names a WebAssembly module exports its functions by.
function wasmFunctionExports(module) {
  const names = [];
  let at = 8;
  const leb = () => {
    let value = 0;
    for (let shift = 0; ; shift += 7) {
      const byte = module[at++];
      value += (byte & 0x7f) * 2 ** shift;
      if (byte < 0x80) {
        return value;
      }
    }
  };
  while (at < module.length) {
    const id = module[at++];
    const size = leb();
    const end = at + size;
    if (id === 7) {
      for (let count = leb(); count > 0; count -= 1) {
        const length = leb();
        const exportName = module.toString('utf8', at, at + length);
        at += length;
        const kind = module[at++];
        leb();
        if (kind === 0) {
          names.push(exportName);
        }
      }
    }
    at = end;
  }
  return names;
}

// The source tarball: the commit's tree, each file as the commit holds it
// and with its mode, but where git writes the commit and its time into it.
// Built from an unpacked source tarball, which has no history, it is that
// tree again, less what a build and npm added.
function checkSourceTarball(name, members, top) {
  const where = `${dist}/${name}`;
  const epoch = /^Source-Date-Epoch: ([0-9]+)$/m.exec(buildRecord)?.[1];
  if (!commit || !epoch) {
    fault(where, 'no commit and time to compare with: the build record names none');
    return;
  }
  const held = new Map(members.filter((entry) => entry.type !== 'dir').map((entry) => [entry.path.slice(top.length), entry]));
  for (const [path, expected] of [['packaging/release-commit', commit], ['packaging/release-epoch', epoch]]) {
    const written = held.get(path)?.bytes.toString('utf8').split('\n')[0];
    if (written !== expected) {
      fault(where, `its ${path} says ${written}, the build record ${expected}`);
    }
  }
  const expected = new Map();
  if (tryText('git', ['cat-file', '-e', `${commit}^{commit}`]) !== null) {
    for (const line of runText('git', ['ls-tree', '-r', '--full-tree', commit]).split('\n').filter(Boolean)) {
      const [meta, path] = line.split('\t');
      const [mode, , blob] = meta.split(' ');
      expected.set(path, { mode: mode === '100755' ? 0o755 : 0o644, blob });
    }
    const substituted = runText('git', ['check-attr', 'export-subst', '--', ...expected.keys()]).split('\n')
      .filter((line) => line.endsWith(': export-subst: set')).map((line) => line.replace(/: export-subst: set$/, ''));
    for (const path of substituted) {
      expected.get(path).blob = null;
    }
  } else {
    const walk = (folder) => {
      for (const entry of readdirSync(folder || '.', { withFileTypes: true })) {
        const path = folder ? `${folder}/${entry.name}` : entry.name;
        if (entry.isDirectory() && !['build', 'dist'].includes(path) && entry.name !== 'node_modules') {
          walk(path);
        } else if (entry.isFile()) {
          const bytes = readFileSync(path);
          expected.set(path, { blob: createHash('sha1').update(`blob ${bytes.length}\0`).update(bytes).digest('hex') });
        }
      }
    };
    walk('');
  }
  for (const [path, entry] of held) {
    const wanted = expected.get(path);
    if (!wanted) {
      fault(where, `${path} is not in the commit`);
    } else if (wanted.blob &&
        createHash('sha1').update(`blob ${entry.bytes.length}\0`).update(entry.bytes).digest('hex') !== wanted.blob) {
      fault(where, `${path} differs from the commit's`);
    } else if (wanted.mode && entry.mode !== wanted.mode) {
      fault(where, `${path} has mode ${entry.mode.toString(8)}, the commit ${wanted.mode.toString(8)}`);
    }
  }
  for (const path of expected.keys()) {
    if (!held.has(path)) {
      fault(where, `lacks ${path}, which the commit holds`);
    }
  }
}

// ---- SHA256SUMS and the SBOM, against the files' real bytes.

const hashes = new Map(artifactNames.concat([sbomName, buildRecordName]).filter((name) => files.includes(name))
  .map((name) => [name, sha256(readFileSync(join(dist, name)))]));
if (files.includes('SHA256SUMS')) {
  const listed = new Map(readFileSync(join(dist, 'SHA256SUMS'), 'utf8').split('\n').filter(Boolean)
    .map((line) => line.split(/ [ *]/).reverse()));
  for (const [name, hash] of hashes) {
    // The build record tells of the machine as well: it may stand apart.
    if (listed.get(name) !== hash && !(name === buildRecordName && !listed.has(name))) {
      fault(`${dist}/SHA256SUMS`, `gives ${name} as ${listed.get(name) ?? 'nothing'}, its bytes hash to ${hash}`);
    }
  }
}

const sbomRuntimes = new Set();
if (files.includes(sbomName)) {
  const bom = JSON.parse(readFileSync(join(dist, sbomName), 'utf8'));
  const where = `${dist}/${sbomName}`;
  const isMit = (component) => component?.licenses?.length === 1 && component.licenses[0].license?.id === 'MIT';
  if (!isMit(bom.metadata?.component)) {
    fault(where, 'does not give dvb-shift the licence MIT');
  }
  for (const component of (bom.components ?? []).filter((entry) => entry.type === 'file' && !isMit(entry))) {
    fault(where, `does not give ${component.name}, dvb-shift's own, the licence MIT`);
  }
  if (bom.metadata?.component?.version !== version) {
    fault(where, `gives the release as version ${bom.metadata?.component?.version}, not ${version}`);
  }
  const epoch = /^Source-Date-Epoch: ([0-9]+)$/m.exec(buildRecord)?.[1];
  const released = epoch && new Date(Number(epoch) * 1000).toISOString().replace(/\.000Z$/, 'Z');
  if (bom.metadata?.timestamp !== released) {
    fault(where, `is dated ${bom.metadata?.timestamp}, the release time ${released}`);
  }
  const commitProperty = bom.metadata?.component?.properties?.find((property) => property.name === 'git:commit');
  if (commitProperty?.value !== commit) {
    fault(where, `names commit ${commitProperty?.value}, the build record ${commit}`);
  }
  const components = new Map((bom.components ?? []).map((component) => [component['bom-ref'], component]));
  const dependsOn = new Map((bom.dependencies ?? []).map((entry) => [entry.ref, entry.dependsOn ?? []]));
  const fileComponents = [...components.values()].filter((component) => component.type === 'file');
  // Every component has its dependencies, none where it has none: a reader
  // cannot tell a missing entry from dependencies unknown.
  for (const ref of components.keys()) {
    if (!dependsOn.has(ref)) {
      fault(where, `gives no dependencies for ${ref}`);
    }
  }
  for (const name of artifactNames) {
    if (!fileComponents.some((component) => component.name === name)) {
      fault(where, `does not name ${name}`);
    }
  }
  for (const component of fileComponents) {
    const name = component.name;
    if (!hashes.has(name)) {
      fault(where, `names ${name}, which the release does not hold`);
      continue;
    }
    const hash = component.hashes?.find((entry) => entry.alg === 'SHA-256')?.content;
    if (hash !== hashes.get(name)) {
      fault(where, `gives ${name} the SHA-256 ${hash}, its bytes hash to ${hashes.get(name)}`);
    }
    if (component.version !== version) {
      fault(where, `gives ${name} version ${component.version}, not ${version}`);
    }
    const runtimes = (dependsOn.get(component['bom-ref']) ?? []).map((ref) => components.get(ref) ?? { ref });
    checkRuntimes(name, runtimes);
  }
}

// The runtimes the SBOM lists under one artifact: each as dpkg knows it,
// every runtime its program shows among them, and each named by the
// artifact's own notices.
function checkRuntimes(name, runtimes) {
  const where = `${dist}/${sbomName}`;
  if (name === `${sourceName}.tar.gz`) {
    if (runtimes.length > 0) {
      fault(where, `lists runtimes under the source tarball ${name}, which has no program built`);
    }
    return;
  }
  if (runtimes.length === 0) {
    fault(where, `lists no runtime under ${name}, whose program has runtimes built in`);
  }
  for (const runtime of runtimes) {
    if (!runtime.name) {
      fault(where, `lists under ${name} the runtime ${runtime.ref}, which it does not describe`);
      continue;
    }
    const arch = /[?&]arch=([a-z0-9]+)/.exec(runtime.purl ?? '')?.[1];
    const facts = installed(`${runtime.name}:${arch}`) ?? installed(runtime.name);
    const property = (key) => runtime.properties?.find((entry) => entry.name === key)?.value;
    if (!facts) {
      fault(where, `lists under ${name} the runtime ${runtime.name}, which dpkg does not know`);
      continue;
    }
    if (runtime.version !== facts.version) {
      fault(where, `gives the runtime ${runtime.name} version ${runtime.version}, dpkg ${facts.version}`);
    }
    const sourcePin = `${property('debian:source')} (= ${property('debian:source-version')})`;
    if (!facts.sources.includes(sourcePin)) {
      fault(where, `gives the runtime ${runtime.name} the source ${sourcePin}, dpkg one of ${facts.sources.join(', ')}`);
    }
    runtime.sourcePin = facts.sources.includes(sourcePin) ? sourcePin : facts.sources[0];
    const purl = `pkg:deb/debian/${encodeURIComponent(runtime.name)}@${encodeURIComponent(facts.version)}`;
    if (!(runtime.purl ?? '').startsWith(`${purl}?`) || arch !== facts.architecture) {
      fault(where, `gives the runtime ${runtime.name} the purl ${runtime.purl}, not ${purl}?arch=${facts.architecture}`);
    }
    // Where the package is built from one source (a cross toolchain's) with
    // another's code, both are named.
    const packagedBy = property('debian:packaged-by');
    const builtFrom = `${facts.source} ${facts.sourceVersion}`;
    if (sourcePin !== `${facts.source} (= ${facts.sourceVersion})` ? packagedBy !== builtFrom : packagedBy !== undefined) {
      fault(where, `gives the runtime ${runtime.name} as packaged by ${packagedBy}, dpkg ${builtFrom}`);
    }
    for (const ancestor of runtime.pedigree?.ancestors ?? []) {
      const [sourceName, sourceVersion] = sourcePin.match(/^(\S+) \(= (.+)\)$/).slice(1);
      const sourcePurl = `pkg:deb/debian/${encodeURIComponent(sourceName)}@${encodeURIComponent(sourceVersion)}?arch=source`;
      if (`${ancestor.name} (= ${ancestor.version})` !== sourcePin || !(ancestor.purl ?? '').startsWith(sourcePurl)) {
        fault(where, `gives the runtime ${runtime.name} the ancestor ${ancestor.purl}, not its source ${sourcePurl}`);
      }
    }
    sbomRuntimes.add(runtime);
    runtime.facts = facts;
  }
  for (const shown of evidence.get(name) ?? []) {
    // A package installed for several architectures is known by its own.
    const filesOf = (runtime) => [...filesOfPackage(runtime.name),
      ...(runtime.facts ? filesOfPackage(`${runtime.name}:${runtime.facts.architecture}`) : [])];
    if (!runtimes.some((runtime) => filesOf(runtime).some((file) => shown.library.test(file)))) {
      fault(where, `lists under ${name} no package of ${shown.what}, whose code its program holds`);
    }
  }
  const notices = noticesOf.get(name);
  if (!notices?.notices) {
    return;
  }
  const text = notices.notices.bytes.toString('utf8').replace(/\r\n/g, '\n');
  // A package is named when its name and its exact version both stand in
  // the text as words of their own.
  const words = new Set(text.split(/[\s,;:()=]+/).map((word) => word.replace(/[.]$/, '')));
  const names = (runtime) => words.has(runtime.name) && words.has(runtime.facts.version);
  for (const runtime of runtimes.filter((candidate) => candidate.facts)) {
    const { facts } = runtime;
    if (name.endsWith('.deb')) {
      if (!names(runtime)) {
        fault(`${dist}/${name}`, `its copyright file does not name the runtime ${runtime.name} ${facts.version}`);
      }
      const builtUsing = runText('dpkg-deb', ['-f', join(dist, name), 'Built-Using']).replace(/\s+/g, ' ');
      if (!builtUsing.includes(runtime.sourcePin)) {
        fault(`${dist}/${name}`, `its Built-Using does not name ${runtime.sourcePin}, the source of ${runtime.name}`);
      }
      continue;
    }
    if (!names(runtime)) {
      fault(`${dist}/${name}`, `its NOTICES.txt does not name the runtime ${runtime.name} ${facts.version}`);
    }
    // The licence the SBOM gives is the one the notices give: each of its
    // SPDX identifiers stands in NOTICES.txt.
    const licences = (runtime.licenses ?? []).flatMap((entry) => (entry.expression ?? '').split(/[\s()]+/))
      .filter((id) => id && !['AND', 'OR', 'WITH'].includes(id));
    const unnamed = licences.filter((id) => !words.has(id));
    if (licences.length === 0 || unnamed.length > 0) {
      fault(`${dist}/${name}`, `its NOTICES.txt does not give ${runtime.name}'s licence as the SBOM does (${unnamed.join(', ') || 'the SBOM gives none'})`);
    }
    // The runtime's own copyright file, or that of a package built from the
    // source it names.
    const copyrights = [`/usr/share/doc/${runtime.name}/copyright`, ...copyrightsOf(runtime.sourcePin.split(' ')[0])]
      .filter(existsSync).map((file) => readFileSync(file));
    // Named after the source package, as NOTICES.txt says.
    const source = runtime.sourcePin.split(' ')[0];
    const named = notices.folder.filter((entry) => [`/notices/${source}.copyright`, `/notices/${source}.copyright.txt`]
      .some((ending) => entry.path.endsWith(ending)));
    if (!named.some((entry) => copyrights.some((copyright) => sameText(entry.bytes, copyright)))) {
      fault(`${dist}/${name}`, `its notices/ lacks the copyright file of the runtime ${runtime.name}, as ${source}.copyright`);
    }
  }
}

// A program on musl holds nothing of glibc: notices, a package's copyright
// file or Built-Using that name glibc for it name a runtime it lacks.
function checkCLibraryNamed(name) {
  const shown = (evidence.get(name) ?? []).map((entry) => entry.what);
  if (!shown.includes('musl') || shown.includes('glibc')) {
    return;
  }
  const texts = [noticesOf.get(name)?.notices?.bytes.toString('utf8') ?? ''];
  if (name.endsWith('.deb')) {
    texts.push(runText('dpkg-deb', ['-f', join(dist, name), 'Built-Using']));
  }
  for (const text of texts) {
    if (/\bglibc\b|GNU C Library/.test(text)) {
      fault(`${dist}/${name}`, 'its program is linked with musl, but its notices name glibc');
    }
  }
}
for (const name of artifactNames) {
  checkCLibraryNamed(name);
}

// ---- The build record: every compiler the builds used, and the tools that
// packed the archives, as the packages that hold them at their versions.

if (files.includes(buildRecordName)) {
  const record = readFileSync(join(dist, buildRecordName), 'utf8');
  const where = `${dist}/${buildRecordName}`;
  // Each package by its name, with its architecture where it is installed
  // for several (musl-dev:arm64).
  const pinned = /^Toolchain-Packages:\n((?: [^\n]*\n?)*)/m.exec(record)?.[1] ?? '';
  const listed = new Map([...pinned.matchAll(/^ ([^ ]+) \(= ([^)]+)\)$/gm)].map((line) => [line[1], line[2]]));
  const listedVersion = (name, architecture) => listed.get(`${name}:${architecture}`) ?? listed.get(name);
  if (!record.includes(`\nVersion: ${version}\n`)) {
    fault(where, `does not give the version ${version}`);
  }
  const builds = artifactNames.map((name) => {
    const linux = new RegExp(`-linux-([a-z0-9_]+)\\.tar\\.gz$`).exec(name);
    return linux ? `linux-${linux[1]}` : name.endsWith('-windows-x86_64.zip') ? 'windows' :
      name.endsWith('-web.zip') ? 'web' : null;
  }).filter(Boolean);
  const tools = [];
  for (const build of builds) {
    // What CMake found the build's C++ compiler to be.
    const found = existsSync(`build/${build}/CMakeFiles`) ? readdirSync(`build/${build}/CMakeFiles`)
      .map((entry) => `build/${build}/CMakeFiles/${entry}/CMakeCXXCompiler.cmake`).filter(existsSync) : [];
    const compiler = found.length === 1 &&
      /^set\(CMAKE_CXX_COMPILER "([^"]+)"\)$/m.exec(readFileSync(found[0], 'utf8'))?.[1];
    if (!compiler) {
      fault(where, `cannot be checked against the ${build} build: it records no one C++ compiler`);
      continue;
    }
    tools.push({ what: `the ${build} build's compiler ${compiler}`, file: compiler });
    // And the linker it runs, where it says which.
    // (a bare name is the one on the PATH).
    let linker = build === 'web' ? null : tryText(compiler, ['-print-prog-name=ld'])?.trim();
    if (linker && !linker.includes('/')) {
      linker = tryText('sh', ['-c', `command -v ${linker}`])?.trim();
    }
    if (linker) {
      tools.push({ what: `the ${build} build's linker ${linker}`, file: linker });
    }
  }
  // CMake configures and packs the Debian packages and writes the Windows
  // zip's manual from its template; tar, gzip and zip pack the other
  // archives, git gives the source tree.
  for (const program of ['cmake', 'tar', 'gzip', 'zip', 'git']) {
    const file = tryText('sh', ['-c', `command -v ${program}`])?.trim();
    tools.push({ what: program, file: file || program });
  }
  // Node.js need not come from Debian: it is named by its version.
  if (!new RegExp(`^Node-Version: ${process.versions.node.replaceAll('.', '\\.')}$`, 'm').test(record)) {
    fault(where, `does not give the Node.js version ${process.versions.node} that checks it`);
  }
  for (const [name, listedVersion] of listed) {
    const facts = installed(name);
    if (facts?.version !== listedVersion) {
      fault(where, `names ${name} (= ${listedVersion}), installed ${facts?.version ?? 'nothing'}`);
    }
  }
  for (const runtime of sbomRuntimes) {
    if (listedVersion(runtime.name, runtime.facts.architecture) !== runtime.version) {
      fault(where, `does not name the runtime ${runtime.name} (= ${runtime.version}) that the SBOM lists`);
    }
  }
  for (const tool of tools) {
    const owner = existsSync(tool.file) && ownerOf(tool.file);
    const facts = owner && installed(owner);
    if (!facts) {
      fault(where, `cannot name ${tool.what}: no Debian package holds it`);
    } else if (listedVersion(owner, facts.architecture) !== facts.version) {
      fault(where, `names ${tool.what}'s package ${owner} as ${listedVersion(owner, facts.architecture) ?? 'nothing'}, installed ${facts.version}`);
    }
  }
}

if (faults.size > 0) {
  console.error(`check_release: ${faults.size === 1 ? 'a fault' : `${faults.size} faults`} in ${dist}:`);
  for (const line of faults) {
    console.error(`  ${line}`);
  }
  process.exit(1);
}
console.log(`check_release: ${artifactNames.length} downloads in ${dist} hold what they promise`);
