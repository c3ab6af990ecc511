#!/usr/bin/env python3
"""Lists the texts of .ts files that have no finished translation (every plural form filled)."""
import sys
import xml.etree.ElementTree as ET

missing = 0
for path in sys.argv[1:]:
    root = ET.parse(path).getroot()
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            translation = message.find("translation")
            forms = translation.findall("numerusform") if translation is not None else []
            texts = [f.text for f in forms] if forms else [translation.text if translation is not None else None]
            unfinished = translation is None or translation.get("type") in ("unfinished", "vanished", "obsolete")
            if unfinished or any(not (t or "").strip() for t in texts):
                missing += 1
                print(f"{path.split('/')[-1]}: {name}: no translation for {message.findtext('source')!r}",
                      file=sys.stderr)
if missing:
    print(f"{missing} texts without a translation: write them, see translations/README.md", file=sys.stderr)
sys.exit(1 if missing else 0)
