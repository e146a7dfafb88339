#!/usr/bin/env bash
# Start-up with a 100 MB aria2.conf, Vexel.ini or language file.
FAULT_KINDS=huge exec bash "$(dirname "$0")/fault_config_files.sh"
