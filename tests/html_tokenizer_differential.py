#!/usr/bin/python3
"""Compares the start tags of zarvinek's HTML tokenizer with html5lib's.

    html_tokenizer_differential.py DUMP generated [--count N] [--seed S] [--encoding E]
    html_tokenizer_differential.py DUMP site ROOT... [--sample N] [--jobs J]
    html_tokenizer_differential.py DUMP cases

DUMP is the html_tokenizer_dump program. "generated" makes seeded documents
from pieces that reach every tokenizer state; "site" reads the *.html and
*.htm files under each ROOT (every one, or an even sample of N per root; a
root that does not exist is skipped), each in the encoding that it declares
(html5lib finds it on its own) or else in UTF-8 or windows-1252; "cases"
reads the few documents of CASES below, each the shortest form of a rule
that a tokenizer can miss. For every document the start tags,
their self-closing flags, their attributes and the decoded values must be
the same. Exit status 1 when any document differs.

Generated documents are written in UTF-8 without a byte order mark, or with
--encoding utf-16le or utf-16be in UTF-16 after its byte order mark, with
unpaired surrogates among their pieces and now and then an odd last byte:
html5lib then reads the bytes and decodes them by the mark, as DUMP does.

html5lib is driven in one of two ways (--reference):

  parser     (default) html5lib's HTMLParser reads the document, and the
             start tags are recorded as its tokenizer hands them to the tree
             builder, which switches the tokenizer to RCDATA, RAWTEXT,
             script data and PLAINTEXT as a browser does, and not inside
             <svg> and <math>, where it reads CDATA sections. The namespace
             that the tree builder gives each element is compared too.
             <select> and <frameset> make the tree builder switch otherwise
             than zarvinek's tokenizer; generated documents leave them out,
             and they open no HTML element that an end tag inside <svg> or
             <math> could close (zarvinek's tokenizer follows only the open
             elements from the <svg> or <math> on).
  tokenizer  html5lib's tokenizer alone, switched after the same start tags
             as zarvinek's in HTML content: the two tokenizers compared
             state for state, on documents without <svg> and <math>.

Needs Debian's python3-html5lib (run with /usr/bin/python3).
"""

import argparse
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile

import html5lib
from html5lib import _tokenizer, html5parser
from html5lib._inputstream import EncodingParser
from html5lib.constants import scopingElements, specialElements, tokenTypes

START_TAG = tokenTypes["StartTag"]

SWITCHES = {
    "script": "scriptDataState",
    "style": "rawtextState",
    "xmp": "rawtextState",
    "iframe": "rawtextState",
    "noembed": "rawtextState",
    "noframes": "rawtextState",
    "title": "rcdataState",
    "textarea": "rcdataState",
    "plaintext": "plaintextState",
}


NAMESPACE_PREFIXES = {
    "http://www.w3.org/2000/svg": "svg:",
    "http://www.w3.org/1998/Math/MathML": "math:",
}


def record(token, into):
    # A copy: the tree builder changes some tokens (names in foreign content).
    # The token itself too, which the tree builder gives the namespace of its
    # element once it has read it.
    into.append(((token["name"], bool(token.get("selfClosing")),
                  tuple((name, value) for name, value in token["data"].items())), token))


def with_namespaces(recorded):
    return [(NAMESPACE_PREFIXES.get(token.get("namespace"), "") + name, self_closing, attributes)
            for (name, self_closing, attributes), token in recorded]


class RecordingTokenizer(_tokenizer.HTMLTokenizer):
    """html5lib's tokenizer, noting every start tag it hands out."""

    switch_itself = False  # the "tokenizer" reference: no tree builder

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.start_tags = []

    def __iter__(self):
        for token in super().__iter__():
            if token["type"] == START_TAG:
                record(token, self.start_tags)
                if self.switch_itself and token["name"] in SWITCHES:
                    self.state = getattr(self, SWITCHES[token["name"]])
            yield token


class _TokenizerModule:
    HTMLTokenizer = RecordingTokenizer


def _end_tag_other_in_body(self, token):
    """html5lib's "any other end tag" in body as the HTML standard has it:
    html5lib matches the name alone, and counts MathML's <mi>, <mo>, <mn>,
    <ms>, <mtext> and <annotation-xml> among the elements that end the
    search only in its list of scopes. In a browser `</mi>` or `</desc>`
    closes nothing from inside the HTML in one."""
    for node in self.tree.openElements[::-1]:
        if node.name == token["name"] and node.namespace == self.tree.defaultNamespace:
            self.tree.generateImpliedEndTags(exclude=token["name"])
            while self.tree.openElements.pop() != node:
                pass
            break
        if node.nameTuple in specialElements or node.nameTuple in scopingElements:
            break


_in_body = html5parser.getPhases(False)["inBody"]
_in_body.endTagOther = _end_tag_other_in_body
_in_body.__dict__["endTagHandler"].default = _end_tag_other_in_body


# The parser makes its tokenizer as _tokenizer.HTMLTokenizer; the tokenizer
# itself names its class through the real module, which stays as it is.
html5parser._tokenizer = _TokenizerModule


def html5lib_tags(text, reference, **encoding):
    if reference == "tokenizer":
        tokenizer = RecordingTokenizer(text)
        tokenizer.switch_itself = True
        for _ in tokenizer:
            pass
        return with_namespaces(tokenizer.start_tags)
    parser = html5lib.HTMLParser(tree=html5lib.getTreeBuilder("etree"))
    parser.parse(text, **encoding)
    return with_namespaces(parser.tokenizer.start_tags)


def page_encoding(data):
    """How html5lib is to find the encoding of a page of the disk as a
    browser does: its byte order mark or its <meta charset>, else UTF-8 if
    the page is UTF-8 and windows-1252 if not (html5lib's own guess, by
    chardet, is not a browser's)."""
    if data.startswith((b"\xef\xbb\xbf", b"\xff\xfe", b"\xfe\xff")):
        return {"useChardet": False}
    if EncodingParser(data[:1024]).getEncoding() is None:
        try:
            data.decode("utf-8")
            return {"transport_encoding": "utf-8", "useChardet": False}
        except UnicodeDecodeError:
            pass
    return {"useChardet": False}


def unescape(field):
    out = bytearray()
    i = 0
    while i < len(field):
        if field[i] == 0x5C and i + 1 < len(field):
            out += {ord("\\"): b"\\", ord("t"): b"\t", ord("n"): b"\n",
                    ord("r"): b"\r"}[field[i + 1]]
            i += 2
        else:
            out.append(field[i])
            i += 1
    return out.decode("utf-8", "replace")


def zarvinek_tags(dump, paths):
    """{path: start tags} for every path, from one run of DUMP."""
    result = subprocess.run([dump, "-"], input=("\n".join(paths) + "\n").encode(),
                            stdout=subprocess.PIPE, check=True)
    tags = {}
    current = None
    for line in result.stdout.split(b"\n"):
        if line.startswith(b"#document "):
            current = tags.setdefault(line[len(b"#document "):].decode(), [])
        elif line:
            fields = line.split(b"\t")
            attributes = tuple((unescape(fields[i]), unescape(fields[i + 1]))
                               for i in range(2, len(fields), 2))
            current.append((unescape(fields[0]), fields[1] == b"1", attributes))
    return tags


def show(tag):
    name, self_closing, attributes = tag
    text = "<" + name + "".join(" %s=%r" % pair for pair in attributes)
    return repr(text + (" />" if self_closing else ">"))


def compare(path, ours, reference, encoding):
    """Text describing the first difference, or None."""
    with open(path, "rb") as f:
        text = f.read()
    if encoding == "detect":
        theirs = html5lib_tags(text, reference, **page_encoding(text))
    else:
        if encoding == "utf-8":
            text = text.decode("utf-8", "replace")
        theirs = html5lib_tags(text, reference)
    for i, (a, b) in enumerate(zip(ours, theirs)):
        if a != b:
            return "start tag %d: zarvinek %s, html5lib %s" % (i + 1, show(a), show(b))
    if len(ours) != len(theirs):
        return "zarvinek %d start tags, html5lib %d" % (len(ours), len(theirs))
    return None


# Pieces of generated documents. Some are whole constructs, some fragments
# that cut others off or open the next.
NAMES = ["a", "A", "img", "p", "div", "noscript", "br", "table", "td", "image", "b", "Img"]
SWITCHING_NAMES = ["script", "SCRIPT", "style", "title", "textarea", "xmp", "iframe", "noembed",
                   "noframes"]
# Names that the tree builder reads otherwise than in HTML content: only
# the tokenizer reference, which knows no tree, takes them as any others.
OTHER_MODE_NAMES = ["select", "frameset"]
# Inside <svg> and <math>: their elements, the integration points that let
# HTML in again, the HTML names that end them, and the end tags that close
# them. The elements of SVG and MathML come only right after an <svg> or
# <math> (so that they are not HTML elements around one that its end tags
# would close, which zarvinek's tokenizer does not follow). No end tag of an
# HTML element, for the same reason, and not </p> and </br>, which close
# the SVG and MathML elements around them in a browser, and in zarvinek,
# but not in html5lib.
FOREIGN_NAMES = ["svg", "math", "SVG", "style", "script", "li", "dd", "h1", "h2", "span"]
FOREIGN_ELEMENTS = ["<svg><g>", "<svg><foreignObject>", "<svg><desc>", "<svg><title>",
                    "<svg><use href=u>", "<svg><feImage/>", "<svg><image>", "<svg><font>",
                    "<svg><font color=red>", "<math><mi>", "<math><mtext>", "<math><mglyph>",
                    "<math><annotation-xml encoding='text/html'>", "<math><annotation-xml>",
                    "<math><annotation-xml><svg>"]
# The '>' first ends a tag that the piece before left open, which would
# take the <svg> or <math> for an attribute.
FOREIGN_PIECES = ["</svg>", "</math>", "</foreignObject>", "</FOREIGNOBJECT>", "</desc>",
                  "</mi>", "</g>", "</annotation-xml>", "</mtext>", "<![CDATA[<a href=x>]]>",
                  "<svg/>", "<math />", "<![CDATA[]]]>"] + [">" + piece for piece in FOREIGN_ELEMENTS]
ATTRIBUTE_NAMES = ["href", "HREF", "src", "Src", "x", "=", "a\"b", "c'd", "e<f", "g\u0000",
                   "srcset", "data-\u00e9"]
VALUE_PIECES = ["x", " ", "a b", "&amp;", "&amp", "&ampx", "&amp=", "&notit;", "&notin;",
                "&#65;", "&#x41", "&#0;", "&#x110000;", "&#128;", "&#x9F;", "&#;", "&", "&&",
                "&lt", "&CounterClockwiseContourIntegral;", "&fjlig;", "=", "'", "\"", "<", ">",
                "/", "\r\n", "\r", "\n", "\t", "\u000c", "\u000b", "\u0000", "\u00e9", "\u20ac",
                "\U0001F600", "?q=1&b=2", "%20", "\\"]
TEXT_PIECES = ["<!-- c -->", "<!-->", "<!--->", "<!---->", "--!>", "-->", "--", "-", "<!",
               "<?x>", "<?", "<!DOCTYPE html>", "<!doctype x PUBLIC \"a>b\">", "<![CDATA[",
               "]]>", "<!--<script>", "</script>", "</script ", "</SCRIPT>", "</title>",
               "</style>", "</textarea>", "</xmp>", "</iframe>", "</noembed>", "</noframes>",
               "</plaintext>", "</", "</>", "</ x>", "</a b='>'>", "<", "< a>", "<1>", ">",
               "&amp;", "&", "text", " ", "\r\n", "\r", "\n", "\u0000", "\u00e9", "/>", "/", "=",
               "'", "\""]


# Documents that each show one rule of a browser's reading.
CASES = [
    # Script data: "<!--" then "<script>" double-escapes, up to "</script>",
    # and only the "</script>" after "-->" ends the script.
    "<script><!-- <script></script> --></script><a href=x>",
    "<script><!--<script></script><a href=no></script><a href=x>",
    "<script><!--<script>--><a href=no></script><a href=x>",
    # An end tag's attributes are read with their quotes, so a '>' inside
    # one ends no tag.
    "<p></p title='>'><a href=x>",
    "<title></title x=\"</title>\"><a href=x>",
    "<script></script a='>'><a href=x>",
    "<style></style a=\"></style>\"><a href=x>",
    # Foreign content.
    "<svg><![CDATA[ <a href=\"no\"> ]]></svg><a href=x>",
    "<svg><style><a href=\"x\"></style></svg>",
    "<svg><script><a href=x></script></svg>",
    "<svg><foreignObject><style><a href=no></style></foreignObject></svg>",
    "<math><mi><style><a href=no></style></mi><style><a href=x>",
    "<svg><a xlink:href=x><image href=y /><use href=z /><feImage xlink:href=w /></svg>",
    # Encodings: bytes as a file holds them, found by html5lib on its own.
    b"<meta charset=\"windows-1252\"><a href=\"caf\xe9.html\" title=\x80\x9f>",
    b"<a href=\"caf\xe9.html\">",
    b"<a href=\"caf\xc3\xa9.html\">",
    b"<meta http-equiv=Content-Type content=\"text/html; charset=windows-1251\"><a href=\xef\xf0>",
    b"<!-- <meta charset=koi8-r> --><meta charset=shift_jis><a href=\x93\xfa\x96\x7b>",
    b"<meta charset=euc-jp><a href=\xc6\xfc>",
    b"<meta charset=gb2312><a href=\xc4\xe3>",
    b"<meta charset=iso-8859-2><a href=\xb9>",
]


# Unpaired surrogates, only in documents written in UTF-16.
SURROGATE_PIECES = ["\ud800", "\udbff", "\udc00", "\udfff", "\ud83d\ud83d\ude00"]


def generate(rng, reference, surrogates):
    names = NAMES + (OTHER_MODE_NAMES if reference == "tokenizer" else FOREIGN_NAMES)
    value_pieces = VALUE_PIECES + (SURROGATE_PIECES if surrogates else [])
    text_pieces = TEXT_PIECES + (SURROGATE_PIECES if surrogates else [])
    if reference == "parser":
        # An end tag of an HTML element around an <svg> would close it too.
        text_pieces = [("</x b='>'>" if piece == "</a b='>'>" else piece)
                       for piece in text_pieces] + FOREIGN_PIECES

    def name():
        # Text after a switching tag is read otherwise up to its end tag, and
        # <plaintext> ends all tags: rarer, so that most documents go on.
        chance = rng.random()
        if chance < 0.01:
            return "plaintext"
        return rng.choice(SWITCHING_NAMES if chance < 0.2 else names)

    parts = []
    for _ in range(rng.randint(1, 30)):
        if rng.random() < 0.45:
            parts.append(rng.choice(text_pieces))
            continue
        tag = "<" + name()
        for _ in range(rng.randint(0, 4)):
            tag += rng.choice([" ", "  ", "\n", "\t", "\r\n", "/", ""])
            tag += rng.choice(ATTRIBUTE_NAMES)
            form = rng.randint(0, 4)
            value = "".join(rng.choice(value_pieces) for _ in range(rng.randint(0, 4)))
            if form == 0:
                continue
            tag += rng.choice(["=", " = ", "=\n"])
            if form == 1:
                tag += '"' + value.replace('"', "") + '"'
            elif form == 2:
                tag += "'" + value.replace("'", "") + "'"
            elif form == 3:
                tag += "".join(c for c in value if c not in " \t\n\r\u000c>") or "v"
        tag += rng.choice([">", "/>", " >", "", ">", ">"])
        parts.append(tag)
    return "".join(parts)


def document_bytes(rng, document, encoding):
    """The bytes of a generated document in `encoding`."""
    if encoding == "utf-8":
        return document.encode("utf-8")
    mark = b"\xff\xfe" if encoding == "utf-16le" else b"\xfe\xff"
    if document.startswith("\0"):
        # html5lib takes FF FE 00 00 for the mark of UTF-32LE, an encoding
        # that browsers do not know: they read UTF-16LE and a U+0000.
        document = " " + document
    odd = b"<" if rng.random() < 0.1 else b""
    return mark + document.encode(encoding, "surrogatepass") + odd


def check(dump, paths, reference, jobs, labels, encoding="utf-8"):
    ours = zarvinek_tags(dump, paths)
    differences = 0
    tags = 0
    with concurrent.futures.ProcessPoolExecutor(max_workers=jobs) as pool:
        futures = {pool.submit(compare, path, ours[path], reference, encoding): path
                   for path in paths}
        for future in concurrent.futures.as_completed(futures):
            path = futures[future]
            tags += len(ours[path])
            difference = future.result()
            if difference is not None:
                differences += 1
                print("DIFFERENT %s: %s" % (labels.get(path, path), difference))
    print("%d documents, %d start tags, %d documents differ (reference: html5lib %s)"
          % (len(paths), tags, differences, reference))
    return differences == 0


def site_pages(root, sample):
    pages = []
    for directory, _, files in os.walk(root, followlinks=True):
        for name in files:
            if name.endswith((".html", ".htm")):
                path = os.path.join(directory, name)
                if os.path.isfile(path):
                    pages.append(path)
    pages.sort()
    if sample and len(pages) > sample:
        step = len(pages) / sample
        pages = [pages[int(i * step)] for i in range(sample)]
    return pages


def main():
    arguments = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    arguments.add_argument("dump")
    arguments.add_argument("what", choices=["generated", "site", "cases"])
    arguments.add_argument("roots", nargs="*")
    arguments.add_argument("--count", type=int, default=400)
    arguments.add_argument("--seed", type=int, default=16)
    arguments.add_argument("--sample", type=int, default=0)
    arguments.add_argument("--jobs", type=int, default=4)
    arguments.add_argument("--reference", choices=["parser", "tokenizer"], default="parser")
    arguments.add_argument("--encoding", choices=["utf-8", "utf-16le", "utf-16be"],
                           default="utf-8")
    options = arguments.parse_intermixed_args()

    if options.what == "generated":
        rng = random.Random(options.seed)
        with tempfile.TemporaryDirectory() as directory:
            paths, labels = [], {}
            for i in range(options.count):
                document = generate(rng, options.reference,
                                    surrogates=options.encoding != "utf-8")
                path = os.path.join(directory, "%04d.html" % i)
                data = document_bytes(rng, document, options.encoding)
                with open(path, "wb") as f:
                    f.write(data)
                paths.append(path)
                labels[path] = "document %d %r" % (i, data)
            ok = check(options.dump, paths, options.reference, options.jobs, labels,
                       options.encoding)
            return 0 if ok else 1

    if options.what == "cases":
        with tempfile.TemporaryDirectory() as directory:
            paths, labels = [], {}
            for i, document in enumerate(CASES):
                path = os.path.join(directory, "%02d.html" % i)
                with open(path, "wb") as f:
                    f.write(document if isinstance(document, bytes) else document.encode())
                paths.append(path)
                labels[path] = "case %r" % document
            ok = check(options.dump, paths, "parser", options.jobs, labels, "detect")
            return 0 if ok else 1

    ok = True
    for root in options.roots:
        if not os.path.isdir(root):
            print("skipped %s: not installed" % root)
            continue
        print("site %s" % root)
        pages = site_pages(root, options.sample)
        ok = check(options.dump, pages, options.reference, options.jobs, {}, "detect") and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
