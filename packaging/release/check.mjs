// Reads a finished release back as its users and redistributors meet it,
// and fails, naming every fault, where it breaks what
// packaging/release/README.md says the check promises.
//
//   node packaging/release/check.mjs [DIST_DIR [SOURCE_DIR]]
//
// SOURCE_DIR (default: the current folder) is the tree the release was
// built from, with its build/ folders; DIST_DIR defaults to its dist/.
import { createHash } from 'node:crypto';
import { spawnSync } from 'node:child_process';
import { existsSync, readdirSync, readFileSync, realpathSync } from 'node:fs';
import { basename, join, relative, resolve } from 'node:path';
import { gunzipSync, inflateRawSync } from 'node:zlib';
import { copyrightsOf, filesOfPackage, installed, manualHeading, ownerOf, programHeaders, readTar, readZip, run, runText,
  tryText } from './readers.mjs';

const sourceDir = resolve(process.argv[3] ?? '.');
const dist = relative(sourceDir, resolve(process.argv[2] ?? join(sourceDir, 'dist'))) || '.';
const runtimeFamilies = JSON.parse(readFileSync(new URL('runtimes.json', import.meta.url), 'utf8')).runtimes
  .map((family) => ({ ...family, library: new RegExp(family.library) }));
// Every path below but the release's own is the source tree's.
process.chdir(sourceDir);
// Each fault once, however many runtimes or downloads share it.
const faults = new Set();
const fault = (where, message) => faults.add(`${where}: ${message}`);
// A fault of one of the release's files, by its name.
const faultIn = (name, message) => fault(`${dist}/${name}`, message);
const sha256 = (bytes) => createHash('sha256').update(bytes).digest('hex');
const gitBlob = (bytes) => createHash('sha1').update(`blob ${bytes.length}\0`).update(bytes).digest('hex');

// ---- What each download is: its members, as tar and unzip list them, and
// what its program is built for, as binutils reads its headers.

// A download's members, by what the file is.
async function readArchive(name) {
  const file = join(dist, name);
  try {
    if (name.endsWith('.deb')) {
      return await readTar(run('dpkg-deb', ['--fsys-tarfile', file], { stdio: 'pipe' }));
    }
    if (name.endsWith('.tar.gz')) {
      return await readTar(readFileSync(file));
    }
    return name.endsWith('.zip') ? await readZip(readFileSync(file)) : null;
  } catch (error) {
    faultIn(name, `cannot be read: ${(error.stderr?.toString().trim() || error.message).split('\n')[0]}`);
    return null;
  }
}

// The ELF machine that each architecture's name stands for, Debian's and
// the tarballs' names alike, as readelf names it.
const elfMachines = { amd64: 'Advanced Micro Devices X86-64', x86_64: 'Advanced Micro Devices X86-64',
  arm64: 'AArch64', aarch64: 'AArch64', armhf: 'ARM', armel: 'ARM', armv5te: 'ARM', i386: 'Intel 80386',
  i686: 'Intel 80386' };

// Each Windows zip's program, by the format objdump names it with, and the
// build it comes from.
const peFormats = { 'windows-x86_64': { format: 'pei-x86-64', what: 'an x86-64', build: 'windows' },
  'windows-i686': { format: 'pei-i386', what: 'a 32-bit x86', build: 'windows-i686' } };

// The runtimes whose code the bytes show.
const runtimesShownBy = (bytes) => runtimeFamilies.filter((family) => family.shownBy.some((text) => bytes.includes(text)));

// ---- The release: its version, which only CMakeLists.txt writes, its
// files, and the build record's commit and time.

const readme = readFileSync('README.md', 'utf8');
const version = /^ *VERSION ([0-9][0-9.]*)$/m.exec(readFileSync('CMakeLists.txt', 'utf8'))?.[1];
const files = readdirSync(dist).sort();
const sourceName = `dvb-shift-${version}`;
const sbomName = `${sourceName}.cdx.json`;
const buildRecordName = `${sourceName}.buildinfo`;
const artifactNames = files.filter((name) => ![sbomName, buildRecordName, 'SHA256SUMS'].includes(name));
const buildRecord = files.includes(buildRecordName) ? readFileSync(join(dist, buildRecordName), 'utf8') : '';
const commit = /^Commit: ([0-9a-f]{40})$/m.exec(buildRecord)?.[1];
const epoch = /^Source-Date-Epoch: ([0-9]+)$/m.exec(buildRecord)?.[1];
const releaseTime = epoch && new Date(Number(epoch) * 1000).toISOString().replace(/\.000Z$/, 'Z');

// The files the README's download table offers, VERSION in their names
// standing for the version.
function checkOffered() {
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
      faultIn(name, 'the README offers no such file');
    }
  }
  for (const name of [sbomName, buildRecordName, 'SHA256SUMS']) {
    if (!files.includes(name)) {
      fault(dist, `${name} is missing`);
    }
  }
}

// ---- What each archive holds.

// Sorted by name: each folder's entries in byte order of their names, a
// folder's contents right after it (as tar --sort=name lists them), or the
// whole paths in byte order (as `sort` gives them to zip), or so with each
// folder's name ending in its slash (as git lists a tree).
function byteOrder(a, b) {
  return Buffer.compare(Buffer.from(a), Buffer.from(b));
}
function treeOrder(a, b) {
  const aSteps = a.split('/');
  const bSteps = b.split('/');
  for (let index = 0; index < Math.min(aSteps.length, bSteps.length); index += 1) {
    const order = byteOrder(aSteps[index], bSteps[index]);
    if (order !== 0) {
      return order;
    }
  }
  return aSteps.length - bSteps.length;
}
function checkSorted(name, members) {
  const paths = members.map((member) => member.path);
  const folderPaths = members.map((member) => (member.type === 'dir' ? `${member.path}/` : member.path));
  const sortedBy = (order, list) => list.every((path, index) => index === 0 || order(list[index - 1], path) < 0);
  if (!sortedBy(treeOrder, paths) && !sortedBy(byteOrder, paths) && !sortedBy(byteOrder, folderPaths)) {
    const index = paths.findIndex((path, at) => at > 0 && treeOrder(paths[at - 1], path) > 0);
    faultIn(name, `members not sorted by name: ${paths[index - 1]} before ${paths[index]}`);
  }
}

// Whoever built it, every member of a tar, and every zip entry that names
// an owner, belongs to root.
function checkOwners(name, members) {
  const owned = members.find((entry) => entry.owner !== undefined && entry.owner !== '0/0');
  if (owned) {
    faultIn(name, `${owned.path} belongs to ${owned.owner}, not to root (0/0)`);
  }
}

// A tarball or zip unpacks into its own folder, named as the file is.
function checkInFolder(name, members, top) {
  const outside = members.find((entry) => `${entry.path}/` !== top && !entry.path.startsWith(top));
  if (outside) {
    faultIn(name, `${outside.path} lies outside its folder ${top}`);
  }
}

const member = (members, path) => members.find((entry) => entry.path === path && entry.type === 'file');
const requireMember = (name, members, path, what) => {
  const found = member(members, path);
  if (!found) {
    faultIn(name, `holds no ${what} (${path})`);
  }
  return found;
};

// The manual is a page, and man heads it as dvb-shift's own, not as a BSD
// system's: groff's mdoc names BSD unless the page clears it (see
// doc/dvb-shift.1.in), and only man-db's rendering shows which it did.
function checkManual(name, manual) {
  const text = (manual.path.endsWith('.gz') ? gunzipSync(manual.bytes) : manual.bytes).toString('utf8');
  if (!/^\.(Dd|TH)\b/m.test(text) || !/^\.S[hH] NAME$/m.test(text)) {
    faultIn(name, `${manual.path} is not a manual page`);
    return;
  }
  const heading = manualHeading(manual);
  if (heading === null) {
    faultIn(name, `${manual.path} cannot be shown by man -l (man-db)`);
  } else if (heading.includes('BSD')) {
    faultIn(name, `${manual.path}, shown by man -l, is headed "${heading.replace(/\s+/g, ' ').trim()}", naming BSD`);
  }
}

// Every program says which release it is, in the "@(#)" string that what(1)
// and strings find, since the dialogue takes no --version (src/console_main.cpp).
function checkProgramVersion(name, program) {
  const found = [...new Set([...program.bytes.toString('latin1').matchAll(/@\(#\)dvb-shift ([^\0\s]*)/g)]
    .map((match) => match[0]))];
  const expected = `@(#)dvb-shift ${version}`;
  if (found.length !== 1 || found[0] !== expected) {
    faultIn(name, `${program.path} does not carry "${expected}": it holds ${found.length > 0
      ? found.map((string) => `"${string}"`).join(', ') : 'no "@(#)dvb-shift" string'}`);
  }
}

// The program is built for the architecture its download is named for, and
// linked statically; it returns the runtimes whose code it shows, each of
// which must come from a runtime package that holds the library it is
// linked from.
function checkProgram(name, program, arch) {
  const headers = programHeaders(program);
  if (arch in peFormats) {
    if (headers.format !== peFormats[arch].format) {
      faultIn(name, `${program.path} is not ${peFormats[arch].what} Windows program`);
    }
  } else if (!(arch in elfMachines)) {
    faultIn(name, `is named for the architecture ${arch}, which no download is built for`);
  } else if (headers.machine !== elfMachines[arch]) {
    faultIn(name, `${program.path} is built for ELF machine ${headers.machine ?? 'none'}, not for ${arch} (${elfMachines[arch]})`);
  } else if (headers.interpreted) {
    faultIn(name, `${program.path} is not linked statically`);
  } else if (elfMachines[arch] === 'ARM' && headers.armArch !== 'v5TE') {
    // Every 32-bit ARM download holds the one program, which must run on
    // Debian armel's oldest core, an ARM926: ARMv5TE, as readelf names it.
    faultIn(name, `${program.path} is built for ARM ${headers.armArch ?? 'of no named architecture'}, not for ARMv5TE (v5TE), which Debian's armel is`);
  }
  checkProgramVersion(name, program);
  if ((program.mode & 0o111) !== 0o111) {
    faultIn(name, `${program.path} is not executable (mode ${program.mode.toString(8)})`);
  }
  return runtimesShownBy(program.bytes);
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
    faultIn(name, `${notices.path} does not give dvb-shift's licence, MIT`);
  }
  if (/all rights[^.]*reserved|reserves? all rights/i.test(noticesText)) {
    faultIn(name, `${notices.path} reserves all rights`);
  }
  const folder = members.filter((entry) => entry.type === 'file' && entry.path.startsWith(`${top}notices/`));
  if (folder.length === 0) {
    faultIn(name, `holds no ${top}notices/`);
  }
  const cited = new Set();
  for (const entry of [notices, ...folder].filter(Boolean)) {
    for (const licence of citedLicences(entry.bytes.toString('utf8'))) {
      cited.add(licence);
    }
    for (const mention of entry.bytes.toString('utf8').matchAll(/\bnotices\/([A-Za-z0-9][A-Za-z0-9._+-]*[A-Za-z0-9])/g)) {
      if (!noticeFile(members, `${top}notices/${mention[1]}`)) {
        faultIn(name, `${entry.path} refers to notices/${mention[1]}, which it lacks`);
      }
    }
  }
  for (const licence of cited) {
    const system = `/usr/share/common-licenses/${licence}`;
    if (!existsSync(system)) {
      faultIn(name, `its notices cite ${system}, a licence text Debian does not have`);
      continue;
    }
    const text = readFileSync(system);
    const copy = noticeFile(members, `${top}notices/${licence}`) ??
      noticeFile(members, `${top}notices/${basename(realpathSync(system))}`);
    if (!copy) {
      faultIn(name, `its notices cite the licence ${licence}, whose text is not in ${top}notices/`);
    } else if (!sameText(copy.bytes, text)) {
      faultIn(name, `${copy.path} is not the text of ${licence}`);
    }
  }
  return { notices, folder };
}

// The Debian package's notices are its copyright file: it gives dvb-shift's
// licence, with its text, says how the program was linked as it truly was,
// and cites licence texts that Debian has, each beside its own name.
function checkDebianCopyright(name, members) {
  const copyright = requireMember(name, members, 'usr/share/doc/dvb-shift/copyright', 'copyright file');
  if (!copyright) {
    return { notices: copyright, folder: [] };
  }
  const text = copyright.bytes.toString('utf8');
  if (!/^Files: \*\nCopyright: [^\n]+\nLicense: Expat$/m.test(text) || !/^License: Expat\n Permission is hereby granted/m.test(text)) {
    faultIn(name, 'its copyright file does not give dvb-shift the MIT (Expat) licence with its text');
  }
  if (!text.includes('linked statically') || !text.includes('Built-Using')) {
    faultIn(name, 'its copyright file does not say that the program is linked statically, with its Built-Using');
  }
  for (const licence of citedLicences(text)) {
    if (!existsSync(`/usr/share/common-licenses/${licence}`)) {
      faultIn(name, `its copyright file cites /usr/share/common-licenses/${licence}, a licence text Debian does not have`);
    }
  }
  // "LGPL-2.1+ (/usr/share/common-licenses/LGPL-2.1)": the text cited
  // beside a licence's name is that licence's.
  const citedBesideName = /([A-Za-z][A-Za-z0-9.-]*[A-Za-z0-9])\+? \(\/usr\/share\/common-licenses\/([^)\s]*)\)/g;
  for (const [, licence, cited] of text.matchAll(citedBesideName)) {
    if (cited !== licence) {
      faultIn(name, `its copyright file gives ${licence} the text /usr/share/common-licenses/${cited}`);
    }
  }
  return { notices: copyright, folder: [] };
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
    faultIn(name, `${path} is not dvb-shift's LICENSE${windows ? ' with Windows line ends' : ''}`);
  }
}

// NOTICES.txt sends its reader to dvb-shift's licence by the name the
// download holds it under (LICENSE.txt in the Windows zip).
function checkLicencePointer(name, notices, licenceFile) {
  const words = notices.bytes.toString('utf8').split(/[\s,;:()]+/).map((word) => word.replace(/\.$/, ''));
  if (!words.includes(licenceFile)) {
    faultIn(name, `${notices.path} does not point to ${licenceFile}, the licence it holds`);
  }
}

// A title's underline (=== or ---) is as long as the title.
function checkUnderlines(name, path, text) {
  const lines = text.split('\n');
  lines.forEach((line, index) => {
    if (index > 0 && /^(=+|-+)$/.test(line) && lines[index - 1].trim() !== '' && line.length !== lines[index - 1].length) {
      faultIn(name, `${path}: the underline of "${lines[index - 1]}" is ${line.length} characters, the title ${lines[index - 1].length}`);
    }
  });
}

// A tarball's README is the user's, of the program beside it, not the
// developers' README.md.
function checkTarballReadme(name, members, top) {
  if (member(members, `${top}README.md`)) {
    faultIn(name, 'holds the developers\' README.md');
  }
  const text = member(members, `${top}README`)?.bytes.toString('utf8');
  if (text === undefined) {
    return;
  }
  for (const needed of [`dvb-shift ${version}`, './dvb-shift', 'dvb-shift.1', 'NOTICES.txt', 'LICENSE', 'SHA256SUMS']) {
    if (!text.includes(needed)) {
      faultIn(name, `its README does not speak of ${needed}`);
    }
  }
  checkUnderlines(name, `${top}README`, text);
}

// A Debian package's control fields say what its name and README row say.
function checkControlFields(name, members, top, arch) {
  const fields = runText('dpkg-deb', ['-f', join(dist, name), 'Package', 'Version', 'Architecture']);
  const expected = `Package: dvb-shift\nVersion: ${version}\nArchitecture: ${arch}\n`;
  if (fields !== expected) {
    faultIn(name, `its control fields say\n${fields}where its name and README row say\n${expected}`);
  }
}

// In the Windows zip every file but the program is a text that Explorer
// opens by its .txt, and the texts written for it have Windows line ends,
// which every Notepad shows as lines; the copyright files are Debian's bytes.
function checkWindowsTexts(name, members, top) {
  for (const entry of members.filter((candidate) => candidate.type === 'file')) {
    if (entry.path !== `${top}dvb-shift.exe` && !entry.path.endsWith('.txt')) {
      faultIn(name, `${entry.path} is not named .txt, which Windows opens as text`);
    }
  }
  for (const entry of members.filter((candidate) => candidate.type === 'file' && candidate.path.endsWith('.txt'))) {
    if (/(^|[^\r])\n/.test(entry.bytes.toString('latin1'))) {
      faultIn(name, `${entry.path} has lines that do not end in CR LF`);
    }
  }
  const text = (file) => member(members, `${top}${file}`)?.bytes.toString('utf8').replace(/\r\n/g, '\n');
  // The manual is written for Command Prompt and PowerShell, not the Linux
  // man page: -1 where a Unix shell shows 255, no bash pipes or signals.
  const manual = text('dvb-shift.txt');
  if (manual !== undefined) {
    for (const needed of ['%ERRORLEVEL%', '$LASTEXITCODE', '-1 ', 'type answers.txt | dvb-shift.exe', 'Double-clicked']) {
      if (!manual.includes(needed)) {
        faultIn(name, `${top}dvb-shift.txt, the manual for Windows, does not say "${needed}"`);
      }
    }
    for (const unix of ['255', 'SIGPIPE', 'scanf(3)', 'printf ', '$(']) {
      if (manual.includes(unix)) {
        faultIn(name, `${top}dvb-shift.txt, the manual for Windows, speaks of "${unix}", which Windows does not know`);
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
      faultIn(name, `${top}NEWS.txt, for Windows users, speaks of ${word}`);
    }
  }
  if (news !== undefined && !news.includes(`\ndvb-shift ${version}`)) {
    faultIn(name, `${top}NEWS.txt has no entry for ${version}`);
  }
}

// The functions the page's WebAssembly holds: those the symbol map that the
// web build's link wrote of that very module names, and those it exports,
// as binaryen's wasm-dis writes the module out; null without wasm-dis.
function functionsInModule(built) {
  const text = tryText('wasm-dis', [built]);
  const exported = [...(text ?? '').matchAll(/^ \(export "((?:[^"\\]|\\.)*)" \(func /gm)].map((entry) => entry[1]);
  const mapped = readFileSync(`${built}.symbols`, 'utf8').split('\n').map((line) => /^[0-9]+:(.+)$/.exec(line)?.[1]);
  return text === null ? null : new Set([...mapped.filter(Boolean), ...exported]);
}

// What each file and archive member that the web build's link loaded
// defines, as llvm-nm reads them, by the link's trace: "libc.a(strlen.o)"
// and "crt1_reactor.o" to their functions.
// Beside it, the members of native code (not LTO's bitcode: llvm-nm gives
// their functions' offsets) that the link kept: those with more functions
// than wasm-ld's --print-gc-sections, in the same trace, says it dropped
// ("removing unused section /path/lib.a(exp.o):(exp)"). The module may name
// none of their functions, which wasm-opt inlines (strlen, memmove).
function linkedDefinitions() {
  const trace = readFileSync('build/web/dvb-shift-page-core.map', 'utf8');
  const paths = new Set([...trace.matchAll(/^(\/[^\s()]+\.(?:a|o))(?:\(|$)/gm)].map((match) => match[1]));
  const loaded = new Set([...trace.matchAll(/^\/[^\s()]+\/([^\s()/]+\.a\([^\s()]+\))$/gm)].map((match) => match[1]));
  const dropped = new Map();
  for (const [, entry] of trace.matchAll(/^removing unused section \/[^\s()]+\/([^\s()/]+\.a\([^\s()]+\)):\([^.][^)]*\)$/gm)) {
    dropped.set(entry, (dropped.get(entry) ?? 0) + 1);
  }
  const defines = new Map();
  const offsets = new Map();
  const nm = tryText('sh', ['-c', 'command -v llvm-nm-14 || command -v llvm-nm'])?.trim();
  for (const path of paths) {
    for (const line of (nm ? tryText(nm, ['--defined-only', '-A', path]) ?? '' : '').split('\n')) {
      const definition = /^(\/[^ ]+?\.(?:a|o))(?::([^ :]+))?: ([0-9a-f-]+) [TtWw] (.+)$/.exec(line);
      if (definition) {
        const key = definition[2] ? `${basename(definition[1])}(${definition[2]})` : basename(definition[1]);
        defines.set(key, [...(defines.get(key) ?? []), definition[4]]);
        if (definition[2] && !definition[3].includes('-')) {
          offsets.set(key, new Set([...(offsets.get(key) ?? []), definition[3]]));
        }
      }
    }
  }
  const keptNative = new Set([...offsets].filter(([key, functions]) => loaded.has(key) &&
    functions.size > (dropped.get(key) ?? 0)).map(([key]) => key));
  return { defines, keptNative };
}

// The page's notice names only what its WebAssembly holds. Under LTO the
// link loads members it later drops, so what the module holds is read from
// the module. Each file or member the notice names must define one of its
// functions or be native code the link kept; each runtime function the
// module holds, and each member the link kept, must come from a file or
// member the notice names.
// packaging/module_members.cmake works out the members for the notice from
// these same inputs; this reading, written apart, is its oracle, so it does
// not read that one's result.
function checkPageNotice(name, page, notices) {
  const module = moduleOfPage(page);
  const built = 'build/web/web/dvb-shift-page-core.wasm';
  if (!module || !existsSync(built) || !existsSync(`${built}.symbols`) || !module.equals(readFileSync(built))) {
    faultIn(name, `its page's WebAssembly is not ${built}, whose symbol map tells what it holds`);
    return;
  }
  const moduleFunctions = functionsInModule(built);
  if (!moduleFunctions) {
    faultIn(name, 'cannot read what the page\'s WebAssembly exports: no wasm-dis');
    return;
  }
  const { defines, keptNative } = linkedDefinitions();
  if (defines.size === 0) {
    faultIn(name, 'cannot read what the runtimes the page links define: no llvm-nm');
    return;
  }
  // "libc-optz.a: __errno_location.o, strlen.o", "crt1_reactor.o"
  const text = notices?.bytes.toString('utf8') ?? '';
  const noticed = [];
  for (const [, file, list] of text.matchAll(/^ {6}([A-Za-z0-9_.+-]+\.(?:a|o))(?:(?::|,) (.+))?$/gm)) {
    if (list && !list.includes(':') && /^[0-9]+ of its members$/.test(list)) {
      faultIn(name, `its NOTICES.txt counts members of ${file} without naming them`);
    } else if (list) {
      noticed.push(...list.split(', ').map((entry) => `${file}(${entry})`));
    } else {
      noticed.push(file);
    }
  }
  for (const entry of noticed) {
    if (!(defines.get(entry) ?? []).some((symbol) => moduleFunctions.has(symbol)) && !keptNative.has(entry)) {
      faultIn(name, `its NOTICES.txt names ${entry}, of which the page's WebAssembly holds nothing`);
    }
  }
  for (const entry of keptNative) {
    if (!noticed.includes(entry)) {
      faultIn(name, `its NOTICES.txt does not name ${entry}, whose code the link kept and the optimizer inlined`);
    }
  }
  for (const [entry, symbols] of defines) {
    const inModule = symbols.filter((symbol) => moduleFunctions.has(symbol));
    if (inModule.length > 0 && !noticed.includes(entry) &&
        !noticed.some((other) => (defines.get(other) ?? []).some((symbol) => inModule.includes(symbol)))) {
      faultIn(name, `its NOTICES.txt does not name ${entry}, whose ${inModule.join(', ')} the page's WebAssembly holds`);
    }
  }
}

// The page carries its own notice, for whoever hosts or passes on
// index.html alone: in a comment, dvb-shift's copyright line and licence
// text, as LICENSE gives them, and each file and member of the runtimes
// that NOTICES.txt names for its core, with its copyright holders.
function checkPageCarriesNotice(name, page, notices) {
  const comments = [...page.bytes.toString('utf8').matchAll(/<!--([^]*?)-->/g)].map((comment) => comment[1]);
  const flat = (text) => text.replace(/\s+/g, ' ').trim();
  const licence = ownLicence.toString('utf8');
  const copyright = /^Copyright [^\n]+$/m.exec(licence)?.[0] ?? '';
  const terms = flat(licence.slice(licence.indexOf(copyright) + copyright.length));
  const notice = comments.map(flat).find((comment) => comment.includes(flat(copyright)) && comment.includes(terms));
  if (!notice) {
    faultIn(name, `its page ${page.path} carries no notice: no comment holds dvb-shift's copyright and licence`);
    return;
  }
  const text = notices?.bytes.toString('utf8') ?? '';
  for (const [, file, list] of text.matchAll(/^ {6}([A-Za-z0-9_.+-]+\.(?:a|o))(?:: (.+))?$/gm)) {
    for (const part of [file, ...(list ? list.split(', ') : [])]) {
      if (!new RegExp(`(^|[\\s:;,])${part.replace(/[.+]/g, '\\$&')}([\\s:;,]|$)`).test(notice)) {
        faultIn(name, `its page's notice does not name ${part}, which NOTICES.txt names for its core`);
      }
    }
  }
  if (!/Copyright [0-9]/.test(notice.slice(notice.indexOf(flat(copyright)) + flat(copyright).length))) {
    faultIn(name, 'its page\'s notice gives no copyright of the runtime code its core holds');
  }
}

// The page carries its core's module deflated, as the one long base64 text
// in it; zlib unpacks it here, apart from the page's own inflate.js. Null
// for a page without one, or with one that does not unpack.
function moduleOfPage(page) {
  const packed = [...page.bytes.toString('latin1').matchAll(/"([A-Za-z0-9+/]{32,}={0,2})"/g)];
  try {
    return packed.length === 1 ? inflateRawSync(Buffer.from(packed[0][1], 'base64')) : null;
  } catch {
    return null;
  }
}

// The page holds its core, a WebAssembly module; it returns the runtimes
// whose code the page's files, and the module it carries, show.
function checkPage(name, members, page, notices) {
  const files = members.filter((entry) => entry.type === 'file').map((entry) => entry.bytes);
  const shown = [...new Set([...files, moduleOfPage(page) ?? Buffer.alloc(0)].flatMap(runtimesShownBy))];
  if (shown.length === 0) {
    faultIn(name, 'holds no WebAssembly module: the page has no core');
  }
  checkPageCarriesNotice(name, page, notices);
  checkPageNotice(name, page, notices);
  return shown;
}

// The source tarball: the commit's tree, each file as the commit holds it
// and with its mode, but where git writes the commit and its time into it.
// Built from an unpacked source tarball, which has no history, it is that
// tree again, less what a build and npm added.
function committedTree() {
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
    return expected;
  }
  const walk = (folder) => {
    for (const entry of readdirSync(folder || '.', { withFileTypes: true })) {
      const path = folder ? `${folder}/${entry.name}` : entry.name;
      if (entry.isDirectory() && !['build', 'dist'].includes(path) && entry.name !== 'node_modules') {
        walk(path);
      } else if (entry.isFile()) {
        expected.set(path, { blob: gitBlob(readFileSync(path)) });
      }
    }
  };
  walk('');
  return expected;
}
function checkSourceTarball(name, members, top) {
  if (!commit || !epoch) {
    faultIn(name, 'no commit and time to compare with: the build record names none');
    return;
  }
  const tarballFiles = new Map(members.filter((entry) => entry.type !== 'dir').map((entry) => [entry.path.slice(top.length), entry]));
  for (const [path, expected] of [['packaging/release-commit', commit], ['packaging/release-epoch', epoch]]) {
    const written = tarballFiles.get(path)?.bytes.toString('utf8').split('\n')[0];
    if (written !== expected) {
      faultIn(name, `its ${path} says ${written}, the build record ${expected}`);
    }
  }
  const expected = committedTree();
  for (const [path, entry] of tarballFiles) {
    const wanted = expected.get(path);
    if (!wanted) {
      faultIn(name, `${path} is not in the commit`);
    } else if (wanted.blob && gitBlob(entry.bytes) !== wanted.blob) {
      faultIn(name, `${path} differs from the commit's`);
    } else if (wanted.mode && entry.mode !== wanted.mode) {
      faultIn(name, `${path} has mode ${entry.mode.toString(8)}, the commit ${wanted.mode.toString(8)}`);
    }
  }
  for (const path of expected.keys()) {
    if (!tarballFiles.has(path)) {
      faultIn(name, `lacks ${path}, which the commit holds`);
    }
  }
}

// Each kind of download, by its name as the README's table writes it: the
// paths in it (under its folder, but in a Debian package) of its program,
// for the architecture its name gives, or its page; its manual page; the
// texts it must hold, each by what it is; dvb-shift's LICENSE, with Windows
// line ends or without; the check of its notices; and what else is checked
// of its kind.
const downloadPattern = (pattern) => new RegExp(`^${pattern.replaceAll('VERSION', version?.replaceAll('.', '\\.'))}$`);
// What a download tells of the changes dates this release by its release
// time, as the older entries are dated: NEWS heads its newest entry
// "dvb-shift VERSION, DATE", the Debian changelog signs it off with DATE.
const releaseDate = epoch && new Date(Number(epoch) * 1000).toUTCString().replace(/GMT$/, '+0000');
function checkNewsDated(name, entry) {
  const text = (entry.path.endsWith('.gz') ? gunzipSync(entry.bytes) : entry.bytes).toString('utf8').replace(/\r\n/g, '\n');
  const dated = entry.path.endsWith('changelog.gz')
    ? text.startsWith(`dvb-shift (${version})`) && /^ -- [^\n]*$/m.exec(text)?.[0].endsWith(`  ${releaseDate}`)
    : text.includes(`\ndvb-shift ${version}, ${releaseDate}\n`);
  if (!dated) {
    faultIn(name, `${entry.path} does not date ${version}'s entry by the release time, ${releaseDate}`);
  }
}

const archiveKinds = [
  { kind: 'Linux tarball', pattern: downloadPattern('dvb-shift-VERSION-linux-(?<arch>[a-z0-9_]+)\\.tar\\.gz'),
    program: 'dvb-shift', manual: 'dvb-shift.1', texts: { README: 'README', NEWS: 'NEWS' }, news: 'NEWS',
    licence: 'LICENSE', notices: checkNotices, check: checkTarballReadme },
  { kind: 'Debian package', pattern: downloadPattern('dvb-shift_VERSION_(?<arch>[a-z0-9]+)\\.deb'),
    program: 'usr/bin/dvb-shift', manual: 'usr/share/man/man1/dvb-shift.1.gz',
    texts: { 'usr/share/doc/dvb-shift/changelog.gz': 'changelog' }, news: 'usr/share/doc/dvb-shift/changelog.gz',
    notices: checkDebianCopyright, check: checkControlFields },
  { kind: 'Windows zip', pattern: downloadPattern('dvb-shift-VERSION-(?<arch>windows-(?:x86_64|i686))\\.zip'), program: 'dvb-shift.exe',
    texts: { 'README.txt': 'README.txt', 'NEWS.txt': 'NEWS.txt', 'dvb-shift.txt': 'manual' }, news: 'NEWS.txt',
    licence: 'LICENSE.txt', windows: true, notices: checkNotices, check: checkWindowsTexts },
  { kind: 'web zip', pattern: downloadPattern('dvb-shift-VERSION-web\\.zip'), page: 'index.html', texts: { NEWS: 'NEWS' }, news: 'NEWS',
    licence: 'LICENSE', notices: checkNotices },
  { kind: 'source tarball', pattern: downloadPattern('dvb-shift-VERSION\\.tar\\.gz'), licence: 'LICENSE', check: checkSourceTarball },
];

// One download, read as its kind: it returns the runtimes whose code its
// program shows, and its notices.
function checkDownload(name, members) {
  checkSorted(name, members);
  checkOwners(name, members);
  const folder = /^(.*)\.(tar\.gz|zip)$/.exec(name);
  const top = folder ? `${folder[1]}/` : '';
  if (folder) {
    checkInFolder(name, members, top);
  }
  const kind = archiveKinds.find((candidate) => candidate.pattern.test(name));
  if (!kind) {
    return { shown: [] };
  }
  const arch = kind.pattern.exec(name).groups?.arch;
  const requireFile = (path, what) => requireMember(name, members, `${top}${path}`, what);
  const program = kind.program && requireFile(kind.program, 'program');
  const manual = kind.manual && requireFile(kind.manual, 'manual page');
  if (manual) {
    checkManual(name, manual);
  }
  for (const [path, what] of Object.entries(kind.texts ?? {})) {
    requireFile(path, what);
  }
  const news = kind.news && member(members, `${top}${kind.news}`);
  if (news) {
    checkNewsDated(name, news);
  }
  if (kind.licence) {
    checkLicence(name, members, `${top}${kind.licence}`, kind.windows);
  }
  const notices = kind.notices?.(name, members, top);
  if (kind.licence && notices?.notices) {
    checkLicencePointer(name, notices.notices, kind.licence);
  }
  kind.check?.(name, members, top, arch);
  const page = kind.page && requireFile(kind.page, `page (${kind.page})`);
  const shown = program ? checkProgram(name, program, arch) : page ? checkPage(name, members, page, notices?.notices) : [];
  return { shown, notices };
}

// ---- SHA256SUMS and the SBOM, against the files' real bytes.

// SHA256SUMS lists every download and the SBOM, each with its bytes' hash
// as sha256sum --check finds it, and not the build record, which tells of
// the machine that built them: a second build elsewhere must give the same
// SHA256SUMS.
function checkSums() {
  if (!files.includes('SHA256SUMS')) {
    return;
  }
  const listedNames = readFileSync(join(dist, 'SHA256SUMS'), 'utf8').split('\n').filter(Boolean)
    .map((line) => line.replace(/^[0-9a-f]{64} [ *]/, ''));
  if (listedNames.includes(buildRecordName)) {
    faultIn('SHA256SUMS', `lists ${buildRecordName}, the build record, which differs from machine to machine`);
  }
  for (const name of [...artifactNames, sbomName].filter((file) => files.includes(file) && !listedNames.includes(file))) {
    faultIn('SHA256SUMS', `does not list ${name}`);
  }
  const summed = spawnSync('sha256sum', ['--check', '--strict', '--quiet', 'SHA256SUMS'], { cwd: dist, encoding: 'utf8' });
  for (const line of `${summed.stdout}${summed.stderr}`.split('\n').filter(Boolean)) {
    const failed = /^(.+): FAILED$/.exec(line);
    if (failed) {
      faultIn('SHA256SUMS', `gives ${failed[1]} a SHA-256 its bytes do not have`);
    } else if (!/^sha256sum: WARNING: [0-9]+ computed checksums? did NOT match$/.test(line)) {
      faultIn('SHA256SUMS', `sha256sum --check says: ${line}`);
    }
  }
  if (summed.status !== 0 && summed.stdout === '' && summed.stderr === '') {
    faultIn('SHA256SUMS', `sha256sum --check ends ${summed.status ?? summed.error?.message}`);
  }
}

// A runtime the SBOM lists under one artifact, as dpkg knows it: its
// version, source, purl and ancestor. It returns dpkg's facts of it, and
// the source pin that Built-Using and the notices must name.
function checkRuntimeAsInstalled(name, runtime) {
  const arch = /[?&]arch=([a-z0-9]+)/.exec(runtime.purl ?? '')?.[1];
  const facts = installed(`${runtime.name}:${arch}`) ?? installed(runtime.name);
  const property = (key) => runtime.properties?.find((entry) => entry.name === key)?.value;
  if (!facts) {
    faultIn(sbomName, `lists under ${name} the runtime ${runtime.name}, which dpkg does not know`);
    return null;
  }
  if (runtime.version !== facts.version) {
    faultIn(sbomName, `gives the runtime ${runtime.name} version ${runtime.version}, dpkg ${facts.version}`);
  }
  const sourcePin = `${property('debian:source')} (= ${property('debian:source-version')})`;
  if (!facts.sources.includes(sourcePin)) {
    faultIn(sbomName, `gives the runtime ${runtime.name} the source ${sourcePin}, dpkg one of ${facts.sources.join(', ')}`);
  }
  const pin = facts.sources.includes(sourcePin) ? sourcePin : facts.sources[0];
  const purl = `pkg:deb/debian/${encodeURIComponent(runtime.name)}@${encodeURIComponent(facts.version)}`;
  if (!(runtime.purl ?? '').startsWith(`${purl}?`) || arch !== facts.architecture) {
    faultIn(sbomName, `gives the runtime ${runtime.name} the purl ${runtime.purl}, not ${purl}?arch=${facts.architecture}`);
  }
  // Where the package is built from one source (a cross toolchain's) with
  // another's code, both are named.
  const packagedBy = property('debian:packaged-by');
  const builtFrom = `${facts.source} ${facts.sourceVersion}`;
  if (sourcePin !== `${facts.source} (= ${facts.sourceVersion})` ? packagedBy !== builtFrom : packagedBy !== undefined) {
    faultIn(sbomName, `gives the runtime ${runtime.name} as packaged by ${packagedBy}, dpkg ${builtFrom}`);
  }
  for (const ancestor of runtime.pedigree?.ancestors ?? []) {
    const [ancestorName, ancestorVersion] = sourcePin.match(/^(\S+) \(= (.+)\)$/).slice(1);
    const sourcePurl = `pkg:deb/debian/${encodeURIComponent(ancestorName)}@${encodeURIComponent(ancestorVersion)}?arch=source`;
    if (`${ancestor.name} (= ${ancestor.version})` !== sourcePin || !(ancestor.purl ?? '').startsWith(sourcePurl)) {
      faultIn(sbomName, `gives the runtime ${runtime.name} the ancestor ${ancestor.purl}, not its source ${sourcePurl}`);
    }
  }
  return { facts, sourcePin: pin };
}

// The licences that a runtime's block of NOTICES.txt (from its title to the
// next line that is not indented) gives to its parts, each alone on a line
// under the part's copyright: "    (BSD-2-Clause)".
function partLicences(text, family) {
  const lines = text.split('\n');
  const start = lines.indexOf(family.title.replace(/^the /, 'The '));
  if (start < 0) {
    return [];
  }
  const end = lines.findIndex((line, at) => at > start && /^\S/.test(line));
  return lines.slice(start + 1, end < 0 ? undefined : end)
    .map((line) => /^ {4}\(([A-Za-z0-9.+-]+)\)$/.exec(line)?.[1]).filter(Boolean);
}

// The notices of an artifact, and a Debian package's Built-Using, name each
// runtime the SBOM lists under it: by its name and exact version, with the
// licence the SBOM gives and the runtime's own copyright file.
function checkRuntimesNoticed(name, runtimes, notices) {
  const text = notices.notices.bytes.toString('utf8').replace(/\r\n/g, '\n');
  // A package is named when its name and its exact version both stand in
  // the text as words of their own.
  const words = new Set(text.split(/[\s,;:()=]+/).map((word) => word.replace(/[.]$/, '')));
  const names = (runtime) => words.has(runtime.name) && words.has(runtime.facts.version);
  for (const runtime of runtimes) {
    const { facts, sourcePin } = runtime;
    if (name.endsWith('.deb')) {
      if (!names(runtime)) {
        faultIn(name, `its copyright file does not name the runtime ${runtime.name} ${facts.version}`);
      }
      const builtUsing = runText('dpkg-deb', ['-f', join(dist, name), 'Built-Using']).replace(/\s+/g, ' ');
      if (!builtUsing.includes(sourcePin)) {
        faultIn(name, `its Built-Using does not name ${sourcePin}, the source of ${runtime.name}`);
      }
      continue;
    }
    if (!names(runtime)) {
      faultIn(name, `its NOTICES.txt does not name the runtime ${runtime.name} ${facts.version}`);
    }
    // The licence the SBOM gives is the one the notices give: each of its
    // SPDX identifiers stands in NOTICES.txt.
    const licences = (runtime.licenses ?? []).flatMap((entry) => (entry.expression ?? '').split(/[\s()]+/))
      .filter((id) => id && !['AND', 'OR', 'WITH'].includes(id));
    const unnamed = licences.filter((id) => !words.has(id));
    if (licences.length === 0 || unnamed.length > 0) {
      faultIn(name, `its NOTICES.txt does not give ${runtime.name}'s licence as the SBOM does (${unnamed.join(', ') || 'the SBOM gives none'})`);
    }
    // Where the notices give parts of a runtime a licence of their own, as
    // musl's give ARM's memcpy BSD-2-Clause, the SBOM gives it too: the
    // runtime's licence is that of what the link took.
    const family = runtimeFamilies.find((candidate) => new RegExp(candidate.packages).test(runtime.name));
    const unlisted = (family ? partLicences(text, family) : []).filter((id) => !licences.includes(id));
    if (unlisted.length > 0) {
      faultIn(name, `its NOTICES.txt gives parts of ${runtime.name} the licence ${unlisted.join(', ')}, which the SBOM does not`);
    }
    // The runtime's own copyright file, or that of a package built from the
    // source it names, named after the source package, as NOTICES.txt says.
    const source = sourcePin.split(' ')[0];
    const copyrights = [`/usr/share/doc/${runtime.name}/copyright`, ...copyrightsOf(source)]
      .filter(existsSync).map((file) => readFileSync(file));
    const copyrightCopies = notices.folder.filter((entry) => [`/notices/${source}.copyright`, `/notices/${source}.copyright.txt`]
      .some((ending) => entry.path.endsWith(ending)));
    if (!copyrightCopies.some((entry) => copyrights.some((copyright) => sameText(entry.bytes, copyright)))) {
      faultIn(name, `its notices/ lacks the copyright file of the runtime ${runtime.name}, as ${source}.copyright`);
    }
  }
}

// The runtimes the SBOM lists under one artifact: each as dpkg knows it,
// every runtime its program shows among them, and each named by the
// artifact's own notices. It returns those dpkg knows, with its facts.
function checkRuntimes(name, listed, { shown, notices }) {
  if (name === `${sourceName}.tar.gz`) {
    if (listed.length > 0) {
      faultIn(sbomName, `lists runtimes under the source tarball ${name}, which has no program built`);
    }
    return [];
  }
  if (listed.length === 0) {
    faultIn(sbomName, `lists no runtime under ${name}, whose program has runtimes built in`);
  }
  const runtimes = [];
  for (const runtime of listed) {
    if (!runtime.name) {
      faultIn(sbomName, `lists under ${name} the runtime ${runtime.ref}, which it does not describe`);
      continue;
    }
    const known = checkRuntimeAsInstalled(name, runtime);
    if (known) {
      runtimes.push({ ...runtime, ...known });
    }
  }
  // A package installed for several architectures is known by its own.
  const filesOf = (runtime) => [...filesOfPackage(runtime.name),
    ...filesOfPackage(`${runtime.name}:${runtime.facts.architecture}`)];
  for (const family of shown) {
    if (!runtimes.some((runtime) => filesOf(runtime).some((file) => family.library.test(file)))) {
      faultIn(sbomName, `lists under ${name} no package of ${family.title}, whose code its program holds`);
    }
  }
  if (notices?.notices) {
    checkRuntimesNoticed(name, runtimes, notices);
  }
  checkLicencesLinked(name, runtimes);
  return runtimes;
}

// What the link of an artifact's build took, by its map in the build tree
// (GNU ld's -Map, wasm-ld's --trace): each "/path/lib.a(member.o)" and
// "/path/crt1.o", as the notices name them; null without a map.
function linkedEntries(name) {
  const build = buildsOf([name])[0];
  const folder = build && `build/${build}`;
  const maps = folder && existsSync(folder) ? readdirSync(folder).filter((entry) => entry.endsWith('.map')) : [];
  if (maps.length !== 1) {
    return null;
  }
  const map = `\n${readFileSync(join(folder, maps[0]), 'utf8')}\n`;
  const entries = [...map.matchAll(/[ \t\n](\/[^ \t\n():]+\.a)\(([^ \t\n()]+)\)/g)]
    .map(([, archive, entry]) => ({ path: realpathSync(archive), entry: `${basename(archive)}(${entry})` }))
    .concat([...map.matchAll(/[ \t\n](\/[^ \t\n():]+\.o)(?=[ \t\n:])/g)]
      .map(([, object]) => ({ path: realpathSync(object), entry: basename(object) })));
  return entries;
}

// The SBOM gives each runtime the licences of the code its link took: each
// SPDX identifier it gives is carried by a member the map names from that
// package, under the licence runtimes.json gives that member (musl's, read
// from its copyright file as the build reads it, are left to the notices).
function checkLicencesLinked(name, runtimes) {
  if (!/\.(tar\.gz|zip)$/.test(name) || name === `${sourceName}.tar.gz`) {
    return;
  }
  const entries = linkedEntries(name);
  if (!entries) {
    faultIn(sbomName, `cannot be checked against what ${name}'s link took: its build has no one link map`);
    return;
  }
  for (const runtime of runtimes) {
    const source = runtime.sourcePin.split(' ')[0];
    const family = runtimeFamilies.find((candidate) => new RegExp(candidate.source).test(source));
    if (!family || family.name === 'musl') {
      continue;
    }
    const owned = new Set([...filesOfPackage(runtime.name), ...filesOfPackage(`${runtime.name}:${runtime.facts.architecture}`)]
      .map((file) => (existsSync(file) ? realpathSync(file) : file)));
    const carried = new Set();
    for (const { path, entry } of entries.filter((linked) => owned.has(linked.path))) {
      const rows = (family.memberLicences ?? []).filter((row) => new RegExp(row.members).test(entry));
      for (const licence of rows.length > 0 ? rows.map((row) => row.spdxLicence) : [family.spdxLicence]) {
        licence.split(/[\s()]+/).filter((id) => id && !['AND', 'OR', 'WITH'].includes(id)).forEach((id) => carried.add(id));
      }
    }
    const given = (runtime.licenses ?? []).flatMap((entry) => (entry.expression ?? '').split(/[\s()]+/))
      .filter((id) => id && !['AND', 'OR', 'WITH'].includes(id));
    for (const id of new Set(given)) {
      if (!carried.has(id)) {
        faultIn(sbomName, `gives the runtime ${runtime.name} under ${name} the licence ${id}, which no member its link took carries`);
      }
    }
  }
}

// The SBOM: dvb-shift and its files MIT, its version, time and commit the
// release's, every file with its real hash, and under each the runtimes
// built into it. It returns every runtime it lists that dpkg knows.
function checkSbom(hashes, downloads) {
  if (!files.includes(sbomName)) {
    return [];
  }
  const bom = JSON.parse(readFileSync(join(dist, sbomName), 'utf8'));
  const isMit = (component) => component?.licenses?.length === 1 && component.licenses[0].license?.id === 'MIT';
  if (!isMit(bom.metadata?.component)) {
    faultIn(sbomName, 'does not give dvb-shift the licence MIT');
  }
  for (const component of (bom.components ?? []).filter((entry) => entry.type === 'file' && !isMit(entry))) {
    faultIn(sbomName, `does not give ${component.name}, dvb-shift's own, the licence MIT`);
  }
  if (bom.metadata?.component?.version !== version) {
    faultIn(sbomName, `gives the release as version ${bom.metadata?.component?.version}, not ${version}`);
  }
  if (bom.metadata?.timestamp !== releaseTime) {
    faultIn(sbomName, `is dated ${bom.metadata?.timestamp}, the release time ${releaseTime}`);
  }
  const commitProperty = bom.metadata?.component?.properties?.find((property) => property.name === 'git:commit');
  if (commitProperty?.value !== commit) {
    faultIn(sbomName, `names commit ${commitProperty?.value}, the build record ${commit}`);
  }
  const components = new Map((bom.components ?? []).map((component) => [component['bom-ref'], component]));
  const dependsOn = new Map((bom.dependencies ?? []).map((entry) => [entry.ref, entry.dependsOn ?? []]));
  const fileComponents = [...components.values()].filter((component) => component.type === 'file');
  // Every component has its dependencies, none where it has none: a reader
  // cannot tell a missing entry from dependencies unknown.
  for (const ref of components.keys()) {
    if (!dependsOn.has(ref)) {
      faultIn(sbomName, `gives no dependencies for ${ref}`);
    }
  }
  for (const name of artifactNames) {
    if (!fileComponents.some((component) => component.name === name)) {
      faultIn(sbomName, `does not name ${name}`);
    }
  }
  const runtimes = [];
  for (const component of fileComponents) {
    const name = component.name;
    if (!hashes.has(name)) {
      faultIn(sbomName, `names ${name}, which the release does not hold`);
      continue;
    }
    const hash = component.hashes?.find((entry) => entry.alg === 'SHA-256')?.content;
    if (hash !== hashes.get(name)) {
      faultIn(sbomName, `gives ${name} the SHA-256 ${hash}, its bytes hash to ${hashes.get(name)}`);
    }
    if (component.version !== version) {
      faultIn(sbomName, `gives ${name} version ${component.version}, not ${version}`);
    }
    const listed = (dependsOn.get(component['bom-ref']) ?? []).map((ref) => components.get(ref) ?? { ref });
    runtimes.push(...checkRuntimes(name, listed, downloads.get(name) ?? { shown: [] }));
  }
  return runtimes;
}

// A program on musl holds nothing of glibc: notices, a package's copyright
// file or Built-Using that name glibc for it name a runtime it lacks. A
// runtime is named by its name as a word, or by its title, bare of its
// article and of its name in brackets ("GNU C Library").
const [musl, glibc] = ['musl', 'glibc'].map((name) => runtimeFamilies.find((family) => family.name === name));
const namesRuntime = (family, text) => new RegExp(`\\b${family.name}\\b`).test(text) ||
  text.includes(family.title.replace(/^the /i, '').replace(/ \([^)]*\)$/, ''));
function checkCLibraryNamed(name, { shown, notices }) {
  if (!shown.includes(musl) || shown.includes(glibc)) {
    return;
  }
  const texts = [notices?.notices?.bytes.toString('utf8') ?? ''];
  if (name.endsWith('.deb')) {
    texts.push(runText('dpkg-deb', ['-f', join(dist, name), 'Built-Using']));
  }
  if (texts.some((text) => namesRuntime(glibc, text))) {
    faultIn(name, 'its program is linked with musl, but its notices name glibc');
  }
}

// ---- The build record: every compiler the builds used, and the tools that
// packed the archives, as the packages that hold them at their versions.

// The builds that made the artifacts, by their build folders' names.
function buildsOf(names) {
  return names.map((name) => {
    const linux = /-linux-([a-z0-9_]+)\.tar\.gz$/.exec(name);
    const windows = /-(windows-[a-z0-9_]+)\.zip$/.exec(name);
    return linux ? `linux-${linux[1]}` : windows ? peFormats[windows[1]]?.build :
      name.endsWith('-web.zip') ? 'web' : null;
  }).filter(Boolean);
}

// A build's C++ compiler, as CMake found it, and the linker it runs, where
// it says which (a bare name is the one on the PATH).
function buildTools(build) {
  const found = existsSync(`build/${build}/CMakeFiles`) ? readdirSync(`build/${build}/CMakeFiles`)
    .map((entry) => `build/${build}/CMakeFiles/${entry}/CMakeCXXCompiler.cmake`).filter(existsSync) : [];
  const compiler = found.length === 1 &&
    /^set\(CMAKE_CXX_COMPILER "([^"]+)"\)$/m.exec(readFileSync(found[0], 'utf8'))?.[1];
  if (!compiler) {
    faultIn(buildRecordName, `cannot be checked against the ${build} build: it records no one C++ compiler`);
    return [];
  }
  const tools = [{ what: `the ${build} build's compiler ${compiler}`, file: compiler }];
  let linker = build === 'web' ? null : tryText(compiler, ['-print-prog-name=ld'])?.trim();
  if (linker && !linker.includes('/')) {
    linker = tryText('sh', ['-c', `command -v ${linker}`])?.trim();
  }
  if (linker) {
    tools.push({ what: `the ${build} build's linker ${linker}`, file: linker });
  }
  return tools;
}

function checkBuildRecord(runtimes) {
  if (!files.includes(buildRecordName)) {
    return;
  }
  // Each package by its name, with its architecture where it is installed
  // for several (musl-dev:arm64).
  const pinned = /^Toolchain-Packages:\n((?: [^\n]*\n?)*)/m.exec(buildRecord)?.[1] ?? '';
  const listed = new Map([...pinned.matchAll(/^ ([^ ]+) \(= ([^)]+)\)$/gm)].map((line) => [line[1], line[2]]));
  const listedVersion = (name, architecture) => listed.get(`${name}:${architecture}`) ?? listed.get(name);
  if (!buildRecord.includes(`\nVersion: ${version}\n`)) {
    faultIn(buildRecordName, `does not give the version ${version}`);
  }
  const tools = buildsOf(artifactNames).flatMap(buildTools);
  // CMake configures and packs the Debian packages and writes the Windows
  // zip's manual from its template; tar, gzip and zip pack the other
  // archives, git gives the source tree.
  for (const program of ['cmake', 'tar', 'gzip', 'zip', 'git']) {
    const file = tryText('sh', ['-c', `command -v ${program}`])?.trim();
    tools.push({ what: program, file: file || program });
  }
  // Node.js need not come from Debian: it is named by its version.
  if (!new RegExp(`^Node-Version: ${process.versions.node.replaceAll('.', '\\.')}$`, 'm').test(buildRecord)) {
    faultIn(buildRecordName, `does not give the Node.js version ${process.versions.node} that checks it`);
  }
  for (const [name, listedAt] of listed) {
    const facts = installed(name);
    if (facts?.version !== listedAt) {
      faultIn(buildRecordName, `names ${name} (= ${listedAt}), installed ${facts?.version ?? 'nothing'}`);
    }
  }
  for (const runtime of runtimes) {
    if (listedVersion(runtime.name, runtime.facts.architecture) !== runtime.version) {
      faultIn(buildRecordName, `does not name the runtime ${runtime.name} (= ${runtime.version}) that the SBOM lists`);
    }
  }
  for (const tool of tools) {
    const owner = existsSync(tool.file) && ownerOf(tool.file);
    const facts = owner && installed(owner);
    if (!facts) {
      faultIn(buildRecordName, `cannot name ${tool.what}: no Debian package holds it`);
    } else if (listedVersion(owner, facts.architecture) !== facts.version) {
      faultIn(buildRecordName, `names ${tool.what}'s package ${owner} as ${listedVersion(owner, facts.architecture) ?? 'nothing'}, installed ${facts.version}`);
    }
  }
}

// ---- The check: the downloads the README offers, each as its kind, their
// hashes, the SBOM's account of them and the build record's.

checkOffered();
const downloads = new Map();
for (const name of artifactNames) {
  const members = await readArchive(name);
  if (members) {
    downloads.set(name, checkDownload(name, members));
  }
}
const hashes = new Map(artifactNames.concat([sbomName, buildRecordName]).filter((name) => files.includes(name))
  .map((name) => [name, sha256(readFileSync(join(dist, name)))]));
checkSums();
const sbomRuntimes = checkSbom(hashes, downloads);
for (const [name, download] of downloads) {
  checkCLibraryNamed(name, download);
}
checkBuildRecord(sbomRuntimes);

if (faults.size > 0) {
  console.error(`check_release: ${faults.size === 1 ? 'a fault' : `${faults.size} faults`} in ${dist}:`);
  for (const line of faults) {
    console.error(`  ${line}`);
  }
  process.exit(1);
}
console.log(`check_release: ${artifactNames.length} downloads in ${dist} hold what they promise`);
