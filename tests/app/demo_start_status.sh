#!/usr/bin/env bash
# demo/start with a client that dies: the script still stops the stand-in
# server and waits for the client the dead one started, then exits with the
# dead client's status.
#   demo_start_status.sh DEMO_START VXSERVER
set -euo pipefail
START=$1
VXSERVER=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/build/bin" "$WORK/config"
ln -s "$(readlink -f "$VXSERVER")" "$WORK/build/bin/vxserver"
# The client starts another (which inherits the demo's lock and ends a
# moment later, writing a mark), then dies of a segmentation fault.
cat >"$WORK/build/bin/ostrella" <<CLIENT
#!/usr/bin/env bash
( sleep 1; touch "$WORK/second-ended" ) &
kill -SEGV \$\$
CLIENT
chmod +x "$WORK/build/bin/ostrella"

status=0
XDG_CONFIG_HOME=$WORK/config OST_DEMO_PORT=0 "$START" "$WORK/build" >"$WORK/out" 2>&1 || status=$?
port=$(sed -n 's/^listening on //p' "$WORK/build/demo-server.log" | head -n 1)
fail=0
if [ "$status" -ne 139 ]; then
  echo "FAIL: demo/start exited $status, not the dead client's 139"
  fail=1
fi
if [ ! -e "$WORK/second-ended" ]; then
  echo "FAIL: demo/start did not wait for the client the first one started"
  fail=1
fi
if [ -z "$port" ]; then
  echo "FAIL: the stand-in server did not start"
  cat "$WORK/out" "$WORK/build/demo-server.log"
  fail=1
elif (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
  echo "FAIL: the stand-in server still listens on $port"
  fail=1
fi
exit "$fail"
