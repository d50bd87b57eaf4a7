#!/usr/bin/env bash
# Makes the stand-in server's certificates in the build folder:
#   ca.pem, ca.key          the demo authority; a name constraint lets it
#                           sign only for localhost and 127.0.0.1, so
#                           trusting it trusts no other server
#   server.pem, server.key  the stand-in's certificate, signed by it
#   untrusted.pem/.key      a self-signed one nobody trusts (for the
#                           certificate question in tests)
# and puts the authority as CA.pem beside the client program. The keys stay
# in CERT_DIR, readable by the owner only; only certificates leave it.
#   make-certs.sh CERT_DIR BIN_DIR
set -euo pipefail
CERTS=$1
BIN=$2
mkdir -p "$CERTS" "$BIN"
umask 077

have() {
  local f
  for f in "$@"; do [ -s "$CERTS/$f" ] || return 1; done
}

# An authority made by an earlier version of this script had no name
# constraint: make the whole set again then.
constrained() {
  openssl x509 -in "$CERTS/ca.pem" -noout -ext nameConstraints 2>/dev/null | grep -q "DNS:localhost"
}

if ! have ca.pem ca.key server.pem server.key || ! constrained; then
  rm -f "$CERTS/ca.pem" "$CERTS/ca.key" "$CERTS/server.pem" "$CERTS/server.key" "$CERTS/server.csr"
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 \
    -keyout "$CERTS/ca.key" -out "$CERTS/ca.pem" \
    -subj "/CN=Ostrella demo CA/O=Ostrella stand-in" \
    -addext "basicConstraints=critical,CA:TRUE,pathlen:0" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" \
    -addext "nameConstraints=critical,permitted;DNS:localhost,permitted;IP:127.0.0.1/255.255.255.255" \
    2>/dev/null
  openssl req -new -newkey rsa:2048 -nodes -sha256 \
    -keyout "$CERTS/server.key" -out "$CERTS/server.csr" \
    -subj "/CN=localhost/O=Ostrella stand-in" 2>/dev/null
  ext=$(mktemp)
  trap 'rm -f "$ext"' EXIT
  printf '%s\n' "basicConstraints=critical,CA:FALSE" \
    "keyUsage=critical,digitalSignature,keyEncipherment" \
    "extendedKeyUsage=serverAuth" \
    "subjectAltName=DNS:localhost,IP:127.0.0.1" >"$ext"
  openssl x509 -req -in "$CERTS/server.csr" -CA "$CERTS/ca.pem" -CAkey "$CERTS/ca.key" \
    -CAcreateserial -CAserial "$CERTS/ca.srl" -days 3650 -sha256 -extfile "$ext" \
    -out "$CERTS/server.pem" 2>/dev/null
  rm -f "$CERTS/server.csr"
fi

if ! have untrusted.pem untrusted.key; then
  openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 \
    -keyout "$CERTS/untrusted.key" -out "$CERTS/untrusted.pem" \
    -subj "/CN=localhost/O=Ostrella stand-in" \
    -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
    -addext "basicConstraints=critical,CA:TRUE" 2>/dev/null
fi

install -m 0644 "$CERTS/ca.pem" "$BIN/CA.pem"
