"""Reading the names of demangled C++ symbols."""


def strip_groups(text, open_char, close_char):
    """text without its bracketed groups (parameter lists, template
    arguments), the unnamed namespace's name kept."""
    out, depth, i = [], 0, 0
    while i < len(text):
        if text.startswith("(anonymous namespace)", i):
            if depth == 0:
                out.append("(anonymous namespace)")
            i += len("(anonymous namespace)")
            continue
        c = text[i]
        if c == open_char:
            depth += 1
        elif c == close_char and depth:
            depth -= 1
        elif depth == 0:
            out.append(c)
        i += 1
    return "".join(out)
