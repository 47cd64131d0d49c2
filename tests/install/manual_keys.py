#!/usr/bin/python3
"""The manual page says what README tells a player: every key of README's
keys table (its first column) is named in the page, and the page has the
gallery and its commands on several at once.
Usage: manual_keys.py README MANUAL. Prints failures and "N passed, N failed"."""
import os
import re
import sys

sys.dont_write_bytecode = True  # the checkout is left as it was
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from checklist import report  # noqa: E402

KEY = re.compile(r"(?:(?:Alt|Ctrl|Shift)\+(?:F\d+|[A-Za-z]\w*|[+\-=0-9]))|\bF\d+\b|\b(?:Left|Right|Delete|Tab|Escape|Menu|Enter)\b")


def readme_keys(text):
    """The keys in the first column of the table headed "| key | what it does |"."""
    lines = text.splitlines()
    start = lines.index("| key | what it does |")
    keys = []
    for line in lines[start + 2:]:
        if not line.startswith("|"):
            break
        keys += KEY.findall(line.split("|")[1])
    return keys


def manual_text(troff):
    """The page's words as a reader sees them: requests and font escapes gone."""
    text = re.sub(r"^\.[A-Z]+ ?", "", troff, flags=re.M)
    text = text.replace("\\-", "-").replace('"', "")
    return re.sub(r"\\f[BIRP]", "", text)


readme = open(sys.argv[1], encoding="utf-8").read()
manual = manual_text(open(sys.argv[2], encoding="utf-8").read())
keys = readme_keys(readme)
results = [(f"README's keys table is read (got {keys})", len(keys) >= 20)]
for key in keys:
    results.append((f"the manual names {key}", re.search(r"(?<![\w+])" + re.escape(key) + r"(?![\w+])", manual) is not None))
results.append(("the manual has the gallery", re.search(r"^\.SH GALLERY$", open(sys.argv[2], encoding="utf-8").read(), re.M) is not None))
results.append(("and its commands on several at once", "With several thumbnails selected" in manual))
report(results, "the manual page")
