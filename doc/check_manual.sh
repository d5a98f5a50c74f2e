#!/bin/sh
# Typeset a manual page with every groff warning on; any word from groff fails the check.
# Usage: doc/check_manual.sh PAGE
set -u
page=$1
if ! command -v groff >/dev/null 2>&1; then
  if [ -n "${CI:-}" ]; then
    echo "groff is needed to check the manual page (package groff-base)"
    exit 1
  fi
  echo "groff is missing: the manual page is not checked"
  exit 77
fi
out=$(groff -ww -b -z -t -man -Tutf8 "$page" 2>&1)
status=$?
if [ "$status" -ne 0 ] || [ -n "$out" ]; then
  printf '%s\n' "$out"
  echo "groff found faults in $page (status $status)"
  exit 1
fi
# The page must also come out as text a reader can see: its name and every section.
text=$(groff -man -Tutf8 -P-c -P-b -P-u "$page" 2>/dev/null)
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS FILES "SOUND PLAYERS" "EXIT STATUS"; do
  if ! printf '%s\n' "$text" | grep -q "^$section\$"; then
    echo "section $section is missing from $page"
    exit 1
  fi
done
echo "$page: no warnings"
