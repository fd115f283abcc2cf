#!/usr/bin/env bash
# A throwaway CA and a broker certificate for 127.0.0.1 signed by it, and a
# second CA that signed nothing but a client certificate: the TLS tests'
# trust, and their mistrust. Beside them: a client certificate of the first
# CA with its key, the same key with a passphrase, a key of no certificate,
# and a broker certificate that expired in 2020.
set -euo pipefail
dir=$1
cd "$dir"
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$1" 2>/dev/null; }
sign() {  # csr, CA name, out, extension file or ""
  openssl x509 -req -in "$1" -CA "$2.pem" -CAkey "$2.key" -CAcreateserial -days 2 ${4:+-extfile "$4"} \
    -out "$3" 2>/dev/null
}
key ca.key
openssl req -x509 -new -key ca.key -subj /CN=sensorctl-test-ca -days 2 -out ca.pem
key other-ca.key
openssl req -x509 -new -key other-ca.key -subj /CN=sensorctl-other-ca -days 2 -out other-ca.pem
key server.key
openssl req -new -key server.key -subj /CN=127.0.0.1 -out server.csr
printf 'subjectAltName=IP:127.0.0.1\n' > server.ext
sign server.csr ca server.pem server.ext

key client.key
openssl req -new -key client.key -subj /CN=sensorctl-test-client -out client.csr
sign client.csr ca client.pem ""
key other-client.key
openssl req -new -key other-client.key -subj /CN=sensorctl-other-client -out other-client.csr
sign other-client.csr other-ca other-client.pem ""
openssl pkey -in client.key -aes256 -passout pass:sensorctl-test -out client-passphrase.key
key stray.key

# Dates in the past take `openssl ca`, which wants a database of its own.
mkdir -p expired-ca && : > expired-ca/index.txt && echo 01 > expired-ca/serial
cat > expired-ca/ca.cnf <<CNF
[ca]
default_ca = test
[test]
database = $PWD/expired-ca/index.txt
serial = $PWD/expired-ca/serial
new_certs_dir = $PWD/expired-ca
default_md = sha256
policy = any
copy_extensions = copy
[any]
commonName = supplied
CNF
openssl req -new -key server.key -subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -out expired.csr
openssl ca -batch -config expired-ca/ca.cnf -cert ca.pem -keyfile ca.key -in expired.csr \
  -startdate 20200101000000Z -enddate 20200102000000Z -out server-expired.pem 2>/dev/null
chmod 644 ./*.pem ./*.key
