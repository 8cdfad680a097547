"""What the desktop tests share: the test session's desktop as a user meets it (desktop, screen),
the accessibility bus (accessible), the built program in a throw-away folder (program), a seeded
local MariaDB (localdb), a card page server on loopback (cardserver) and a PDF application for the
desktop (pdfapp).

ctest runs the tests with this folder's parent on PYTHONPATH and MV_PROGRAM_DIR naming the built
program folder; by hand, inside scripts/test-session.sh:
    PYTHONPATH=tests/e2e MV_PROGRAM_DIR=build/program /usr/bin/python3 tests/e2e/app/test_documents.py
"""
