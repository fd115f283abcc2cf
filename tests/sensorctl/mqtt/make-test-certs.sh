#!/usr/bin/env bash
# A throwaway CA and a broker certificate for 127.0.0.1 signed by it, and a
# second CA that signed nothing: the TLS tests' trust, and their mistrust.
set -euo pipefail
dir=$1
cd "$dir"
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
key ca.key
openssl req -x509 -new -key ca.key -subj /CN=sensorctl-test-ca -days 2 -out ca.pem
key other-ca.key
openssl req -x509 -new -key other-ca.key -subj /CN=sensorctl-other-ca -days 2 -out other-ca.pem
key server.key
openssl req -new -key server.key -subj /CN=127.0.0.1 -out server.csr
printf 'subjectAltName=IP:127.0.0.1\n' > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
  -extfile server.ext -out server.pem 2>/dev/null
chmod 644 ./*.pem ./*.key
