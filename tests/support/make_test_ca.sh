#!/bin/bash
# A certificate authority for the tests and a server certificate it signed for
# HOST (an IP address or a DNS name, 127.0.0.1 when not given), written into
# the folder given: ca.pem, server.pem, server.key.
#   make_test_ca.sh FOLDER [HOST]
set -euo pipefail
dir=$1
host=${2:-127.0.0.1}
if [[ $host =~ ^[0-9.]+$ || $host == *:* ]]; then
    altName=IP:$host
else
    altName=DNS:$host
fi
cd "$dir"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout ca.key -out ca.pem -days 2 -subj "/CN=Vexel Test CA" 2>/dev/null
openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
    -keyout server.key -out server.csr -subj "/CN=$host" 2>/dev/null
printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\n' "$altName" > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial \
    -out server.pem -days 2 -extfile server.ext 2>/dev/null
