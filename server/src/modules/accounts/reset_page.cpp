/*
 * Holds the password reset page as one constant text and serves it with headers that restrict what
 * it may load and where it may be shown. The page's script takes the token from the link's
 * fragment, checks that both passwords match and posts them as JSON to the page's own path, then
 * shows the server's message.
 */
#include "modules/accounts/reset_page.h"

#include <string_view>

namespace korvel::accounts {
namespace {

// The script removes the fragment from the address bar as soon as it has read the token, so the
// token lives only in a variable and reloading the page shows the incomplete-link message. The
// JSON names must match those `ResetBody::read` asks for, and the lengths 8 and 256 repeat the
// limits in `new_password_problem`. Messages are set through `textContent`, so they are never read
// as markup. A failed attempt enables the button again; a successful one disables the whole form.
// The text must not contain a closing parenthesis followed directly by a double quote, which would
// end the raw string.
constexpr std::string_view kPage = R"(<!doctype html>
<html lang="pt-BR">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="referrer" content="no-referrer">
<title>Redefinir senha · Korvel</title>
<style>
body{font-family:system-ui,sans-serif;background:#f4f5f7;margin:0;display:flex;min-height:100vh;align-items:center;justify-content:center}
main{background:#fff;border-radius:12px;box-shadow:0 2px 12px rgba(0,0,0,.08);padding:32px;width:min(360px,90vw)}
h1{font-size:20px;margin:0 0 8px}p{color:#555;font-size:14px}
label{display:block;font-size:13px;margin:16px 0 4px}
input{width:100%;box-sizing:border-box;padding:10px;border:1px solid #ccc;border-radius:8px;font-size:15px}
button{margin-top:20px;width:100%;padding:11px;border:0;border-radius:8px;background:#4f46e5;color:#fff;font-size:15px;cursor:pointer}
label.check{display:flex;gap:8px;align-items:center;margin-top:12px}label.check input{width:auto}
button:disabled{opacity:.6}#status{min-height:20px;font-size:14px}.error{color:#b42318}.ok{color:#067647}
</style>
</head>
<body>
<main>
<h1>Redefinir senha</h1>
<p>Escolha uma nova senha com pelo menos 8 caracteres. Ao salvar, todas as sessões abertas da conta são encerradas.</p>
<form id="form">
<label for="password">Nova senha</label>
<input id="password" type="password" autocomplete="new-password" required minlength="8" maxlength="256">
<label for="confirmation">Repita a nova senha</label>
<input id="confirmation" type="password" autocomplete="new-password" required minlength="8" maxlength="256">
<p>O e-mail diz o que sua conta tem hoje. Remova o que você não configurou:</p>
<label class="check"><input id="remove_second_factor" type="checkbox"> Remover a verificação em duas etapas</label>
<label class="check"><input id="remove_phone" type="checkbox"> Remover o telefone que recebe códigos</label>
<button id="submit" type="submit">Salvar nova senha</button>
<p id="status" role="status"></p>
</form>
</main>
<script>
(function () {
  var token = new URLSearchParams(location.hash.slice(1)).get("token") || "";
  history.replaceState(null, "", location.pathname);
  var form = document.getElementById("form");
  var status = document.getElementById("status");
  var button = document.getElementById("submit");
  function show(text, ok) { status.textContent = text; status.className = ok ? "ok" : "error"; }
  if (!token) show("Link incompleto. Abra o endereço exatamente como veio no e-mail.", false);
  form.addEventListener("submit", function (event) {
    event.preventDefault();
    var password = document.getElementById("password").value;
    var confirmation = document.getElementById("confirmation").value;
    if (password !== confirmation) { show("As senhas não conferem.", false); return; }
    button.disabled = true;
    fetch(location.pathname, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ token: token, password: password, confirmation: confirmation,
        remove_second_factor: document.getElementById("remove_second_factor").checked,
        remove_phone: document.getElementById("remove_phone").checked })
    }).then(function (response) {
      return response.json().then(function (body) { return { ok: response.ok, body: body }; });
    }).then(function (result) {
      if (result.ok) { form.reset(); show(result.body.message, true); form.querySelectorAll("input,button").forEach(function (e) { e.disabled = true; }); }
      else { show(result.body.error || "Não foi possível redefinir a senha.", false); button.disabled = false; }
    }).catch(function () { show("Sem conexão com o servidor. Tente novamente.", false); button.disabled = false; });
  });
})();
</script>
</body>
</html>
)";

}  // namespace

http::Response reset_page_response() {
    http::Response response;
    response.status = 200;
    response.body = std::string(kPage);
    response.set_header("Content-Type", "text/html; charset=utf-8");
    // Tells browsers and proxies not to keep a copy of the page.
    response.set_header("Cache-Control", "no-store");
    // Says the same as the page's own meta tag, but applies before any of the markup is read.
    response.set_header("Referrer-Policy", "no-referrer");
    // Same rule as `frame-ancestors 'none'` below, for browsers that know only this older header:
    // no other page may show the form in a frame.
    response.set_header("X-Frame-Options", "DENY");
    // Everything is blocked except what the page uses: its inline style, its inline script and
    // requests to its own origin. A script file, font or image added to the page will not load
    // until it is allowed here. `form-action 'none'` also stops the browser's native form
    // submission, so the password can leave only through the script's fetch; with scripts off the
    // form does nothing.
    response.set_header("Content-Security-Policy",
                        "default-src 'none'; style-src 'unsafe-inline'; script-src 'unsafe-inline'; "
                        "connect-src 'self'; form-action 'none'; frame-ancestors 'none'; base-uri 'none'");
    return response;
}

}  // namespace korvel::accounts
