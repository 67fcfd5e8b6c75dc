#!/usr/bin/env python3
# Lists the archive-library message ids the engine's code raises, one "ID FILE:LINE" a line.
#
# An id is raised where a QvMsg of the archive library is made with it (QvMsg(441, kLibraryArchive),
# QvMsg m(id, QvLib::kLibraryArchive)), and where a function whose int parameter becomes such a
# QvMsg's id (a Queue, Post or Status helper, or a lambda) is called with it, in the helper's own file or in a file
# that includes its header. Helpers are found by reading each function body, so a new format's helper
# needs no entry here. An id is an integer literal or a named
# constant (kName = 123) of the same file or, failing that, of any file.
import os
import re
import sys

MSG = re.compile(r'\bQvMsg\s*\*?\s*(?:\w+\s*)?[({]\s*([A-Za-z_]\w*|\d+)\s*,\s*(?:QvLib::)?kLibraryArchive\b')
HEADER = re.compile(r'\b([A-Za-z_]\w*)\s*\(([^()]*)\)\s*(?:const\s*)?(?:override\s*)?(?:noexcept\s*)?\{')
LOCAL = re.compile(r'\bint\s+([a-z]\w*)\s*=\s*([^;{}]+);')
LAMBDA = re.compile(r'\bauto\s+([A-Za-z_]\w*)\s*=\s*\[[^\]]*\]\s*\(([^()]*)\)\s*(?:mutable\s*)?(?:->\s*[\w:]+\s*)?\{')
CONST = re.compile(r'\b(k\w+)\s*=\s*(\d+)\s*[;,]')
KEYWORDS = {'if', 'for', 'while', 'switch', 'catch', 'return', 'sizeof'}


def strip_comments(text):
    # Comments become blanks (line breaks kept), so positions still map to lines.
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c in '"\'':
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif text.startswith('//', i):
            j = text.find('\n', i)
            j = n if j < 0 else j
            out.append(' ' * (j - i))
            i = j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            j = n if j < 0 else j + 2
            out.append(''.join(ch if ch == '\n' else ' ' for ch in text[i:j]))
            i = j
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def matching(text, i, open_ch, close_ch):
    # Index just past the bracket that closes the one at i.
    depth, n = 0, len(text)
    while i < n:
        c = text[i]
        if c in '"\'':
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            i = j + 1
            continue
        if c == open_ch:
            depth += 1
        elif c == close_ch:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return n


def split_args(text):
    args, depth, cur, i = [], 0, [], 0
    while i < len(text):
        c = text[i]
        if c in '"\'':
            j = i + 1
            while j < len(text) and text[j] != c:
                j += 2 if text[j] == '\\' else 1
            cur.append(text[i:j + 1])
            i = j + 1
            continue
        if c in '([{<':
            depth += 1
        elif c in ')]}>':
            depth -= 1
        if c == ',' and depth == 0:
            args.append(''.join(cur).strip())
            cur = []
        else:
            cur.append(c)
        i += 1
    args.append(''.join(cur).strip())
    return args


def main(root):
    files = {}
    for folder, _, names in os.walk(root):
        if os.sep + 'tests' in folder[len(root):] or '/tests' in folder[len(root):]:
            continue
        for name in names:
            if name.endswith(('.cpp', '.h')):
                path = os.path.join(folder, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    files[path] = strip_comments(f.read())

    constants, local = {}, {}
    for path, text in files.items():
        local[path] = {}
        for m in CONST.finditer(text):
            local[path].setdefault(m.group(1), int(m.group(2)))
            constants.setdefault(m.group(1), int(m.group(2)))

    # name -> set of argument positions that become a message id, for all files and per file (a call
    # uses its own file's helper of that name when there is one: Post(id, level) here, Post(host, id)
    # there).
    helpers, own = {}, {}
    bodies = []  # (path, name, params, body) of every function
    for path, text in files.items():
        own[path] = {}
        for h in list(HEADER.finditer(text)) + list(LAMBDA.finditer(text)):
            name = h.group(1)
            if name not in KEYWORDS:
                body = text[h.end() - 1:matching(text, h.end() - 1, '{', '}')]
                bodies.append((path, name, split_args(h.group(2)), body))

    def int_param(params, word):
        for pos, p in enumerate(params):
            words = re.findall(r'\w+', p.split('=')[0])
            if len(words) >= 2 and words[-1] == word and 'int' in words[:-1]:
                return pos
        return None

    def add(path, name, pos):
        if pos in own[path].get(name, set()):
            return False
        helpers.setdefault(name, set()).add(pos)
        own[path].setdefault(name, set()).add(pos)
        return True

    # A helper makes a QvMsg of its int parameter, or passes it on to a helper (Status -> ZipEditMsg):
    # repeat until no new helper appears.
    changed = True
    while changed:
        changed = False
        for path, name, params, body in bodies:
            for m in MSG.finditer(body):
                pos = int_param(params, m.group(1))
                if pos is not None:
                    changed |= add(path, name, pos)
            for callee, positions in list(helpers.items()):
                for m in re.finditer(r'(?<![\w:])' + callee + r'\s*\(', body):
                    start = m.end() - 1
                    args = split_args(body[start + 1:matching(body, start, '(', ')') - 1])
                    for cpos in positions:
                        if cpos < len(args) and re.fullmatch(r'\w+', args[cpos]):
                            pos = int_param(params, args[cpos])
                            if pos is not None:
                                changed |= add(path, name, pos)

    # Local ints that name an id: const int id = testing ? 475 : 474;
    variables = {}
    for path, text in files.items():
        variables[path] = {}
        for m in LOCAL.finditer(text):
            variables[path].setdefault(m.group(1), []).append(m.group(2))

    def resolve(arg, path, depth=0):
        arg = arg.strip()
        if depth > 3:
            return []
        parts = re.split(r'\?|(?<!:):(?!:)', arg)
        if len(parts) > 1:  # cond ? 411 : 412, and chains of them
            return [v for part in parts[1:] for v in resolve(part, path, depth + 1)]
        if re.fullmatch(r'\d+', arg):
            return [int(arg)]
        if arg in local[path] or arg in constants:
            return [local[path].get(arg, constants.get(arg))]
        return [v for expr in variables[path].get(arg, []) for v in resolve(expr, path, depth + 1)]

    # A helper is seen by the files that define it and by those that include a header declaring it.
    direct = {path: set(os.path.basename(i) for i in re.findall(r'#include\s+"([^"]+)"', text))
              for path, text in files.items()}
    by_name = {}
    for path in files:
        by_name.setdefault(os.path.basename(path), []).append(path)
    includes = {}
    for path in files:  # the headers a file includes, through other headers too
        seen, todo = set(), list(direct[path])
        while todo:
            h = todo.pop()
            if h in seen:
                continue
            seen.add(h)
            for f in by_name.get(h, []):
                todo.extend(direct[f])
        includes[path] = seen

    def sees(path, name):
        if name in own[path]:
            return True
        for other, helpers_here in own.items():
            if name not in helpers_here:
                continue
            stem = os.path.splitext(os.path.basename(other))[0]
            for header in includes[path]:
                if os.path.splitext(header)[0] == stem:
                    return True
        return False

    found = []
    for path, text in files.items():
        def line(pos):
            return text.count('\n', 0, pos) + 1
        for m in MSG.finditer(text):
            for v in resolve(m.group(1), path):
                found.append((v, path, line(m.start())))
        for name in helpers:
            if not sees(path, name):
                continue
            positions = own[path].get(name, helpers[name])
            for m in re.finditer(r'(?<![\w:])' + name + r'\s*\(', text):
                start = m.end() - 1
                args = split_args(text[start + 1:matching(text, start, '(', ')') - 1])
                for pos in positions:
                    if pos < len(args):
                        for v in resolve(args[pos], path):
                            found.append((v, path, line(m.start())))
    for v, path, ln in sorted(set(found)):
        print(v, os.path.relpath(path, root) + ':' + str(ln))


if __name__ == '__main__':
    main(sys.argv[1])
