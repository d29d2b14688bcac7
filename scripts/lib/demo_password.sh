# The demo accounts' password: taken from KORVEL_DEMO_PASSWORD, else made once for this checkout and kept in
# <data folder>/demo-password (readable by this user only), so that a restart keeps working with the same
# accounts. Sourced by the run scripts; exports KORVEL_DEMO_PASSWORD.
use_demo_password() {
  local pwfile="$1/demo-password"
  if [ -z "${KORVEL_DEMO_PASSWORD:-}" ]; then
    if [ ! -s "$pwfile" ]; then
      (umask 077; head -c 12 /dev/urandom | base64 | tr -d '/+=' > "$pwfile")
      echo "Senha das contas de demonstração criada em $pwfile"
    fi
    KORVEL_DEMO_PASSWORD=$(cat "$pwfile")
  fi
  export KORVEL_DEMO_PASSWORD
}
