#!/usr/bin/env bash
# Makes the stand-in server's private key and self-signed certificate for
# localhost/127.0.0.1, a second certificate that nobody trusts (for the
# certificate question in tests), and puts the trusted certificate as
# CA.pem beside the client program.
#   make-certs.sh CERT_DIR BIN_DIR
set -euo pipefail
CERTS=$1
BIN=$2
mkdir -p "$CERTS" "$BIN"
umask 077
make_pair() {
  local name=$1 cn=$2
  if [ ! -s "$CERTS/$name.pem" ] || [ ! -s "$CERTS/$name.key" ]; then
    openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650 \
      -keyout "$CERTS/$name.key" -out "$CERTS/$name.pem" \
      -subj "/CN=$cn/O=Ostrella stand-in" \
      -addext "subjectAltName=DNS:localhost,IP:127.0.0.1" \
      -addext "basicConstraints=critical,CA:TRUE" 2>/dev/null
  fi
}
make_pair server localhost
make_pair untrusted localhost
umask 022
cp "$CERTS/server.pem" "$BIN/CA.pem"
