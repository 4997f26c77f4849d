#!/usr/bin/env python3
"""Reads the program's help pages with Python's HTML parser.

  help_pages.py anchors PAGE    prints the ids and names of the page's elements, one a line
  help_pages.py check FOLDER [TOPIC...]
                                checks every page of a language folder: its elements close in
                                order, it names its language and its title, it links a stylesheet
                                that exists, its ids are unique, and every link to a help page leads
                                to a page and an anchor that exist; so does every topic the program
                                opens ("Page.html#anchor"); prints each fault and ends with status 1
                                when there is one
"""
import html.parser
import os
import sys
import urllib.parse

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source", "track", "wbr"}


class Page(html.parser.HTMLParser):
    def __init__(self, path):
        super().__init__(convert_charrefs=True)
        self.anchors, self.links, self.faults = [], [], []
        self.stylesheets, self.lang, self.title = [], None, ""
        self._open, self._in_title = [], False
        with open(path, encoding="utf-8") as f:
            self.feed(f.read())
        self.close()
        if self._open:
            self.faults.append("not closed: " + ", ".join(self._open))

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        for key in ("id", "name"):
            if attrs.get(key) and not (tag == "meta" and key == "name"):
                self.anchors.append(attrs[key])
        if tag == "html":
            self.lang = attrs.get("lang")
        if tag == "a" and "href" in attrs:
            self.links.append(attrs["href"])
        if tag == "link" and attrs.get("rel") == "stylesheet":
            self.stylesheets.append(attrs.get("href", ""))
        if tag == "title":
            self._in_title = True
        if tag not in VOID:
            self._open.append(tag)

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self._open.pop()

    def handle_endtag(self, tag):
        if tag == "title":
            self._in_title = False
        if not self._open or self._open[-1] != tag:
            self.faults.append("</%s> closes <%s>" % (tag, self._open[-1] if self._open else "nothing"))
            if tag in self._open:
                del self._open[len(self._open) - 1 - self._open[::-1].index(tag):]
            return
        self._open.pop()

    def handle_data(self, data):
        if self._in_title:
            self.title += data


def lead_faults(pages, name, link):
    target = urllib.parse.urlsplit(link)
    if target.scheme or target.netloc:
        return []
    target_page = urllib.parse.unquote(target.path) or name
    if target_page not in pages:
        return ["%s: link to a missing page: %s" % (name, link)]
    if target.fragment and urllib.parse.unquote(target.fragment) not in pages[target_page].anchors:
        return ["%s: link to a missing anchor: %s" % (name, link)]
    return []


def check(folder, topics):
    pages = {name: Page(os.path.join(folder, name)) for name in sorted(os.listdir(folder)) if name.endswith(".html")}
    faults = []
    for name, page in pages.items():
        faults += ["%s: %s" % (name, fault) for fault in page.faults]
        if not page.lang:
            faults.append("%s: <html> names no language" % name)
        if not page.title.strip():
            faults.append("%s: no title" % name)
        if not page.stylesheets or not all(os.path.isfile(os.path.join(folder, s)) for s in page.stylesheets):
            faults.append("%s: no stylesheet that exists: %s" % (name, page.stylesheets))
        repeated = {a for a in page.anchors if page.anchors.count(a) > 1}
        if repeated:
            faults.append("%s: ids used twice: %s" % (name, sorted(repeated)))
        for link in page.links:
            faults += lead_faults(pages, name, link)
    for topic in topics:
        # The program names its topics unescaped: "Save Profile.html#ReplaceOriginalRisk".
        faults += lead_faults(pages, "a topic of the program", urllib.parse.quote(topic, safe="#"))
    return faults


def main(argv):
    if len(argv) == 3 and argv[1] == "anchors":
        print("\n".join(Page(argv[2]).anchors))
        return 0
    if len(argv) >= 3 and argv[1] == "check":
        faults = check(argv[2], argv[3:])
        print("\n".join(faults))
        return 1 if faults else 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
