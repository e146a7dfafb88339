#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# A fake native-messaging host that accepts every message, standing in for a
# Vexel that takes links until vexel-open can hand them over. Each message is
# appended to the file named by VEXEL_FAKE_HOST_LOG.
import json
import os
import struct
import sys

while True:
    header = sys.stdin.buffer.read(4)
    if len(header) < 4:
        break
    message = sys.stdin.buffer.read(struct.unpack('=I', header)[0])
    with open(os.environ['VEXEL_FAKE_HOST_LOG'], 'ab') as log:
        log.write(message + b'\n')
    answer = json.dumps({'ok': True}).encode()
    sys.stdout.buffer.write(struct.pack('=I', len(answer)) + answer)
    sys.stdout.buffer.flush()
