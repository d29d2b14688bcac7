#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <variant>

#include "http/error_texts.h"
#include "http/file_response.h"
#include "http/multipart.h"
#include "http/own_address.h"
#include "modules/people/avatar_blobs.h"
#include "modules/people/routes.h"
#include "util/image_type.h"

namespace korvel::people {
namespace {

namespace asio = boost::asio;

// What the profile editor allows; the form's own bytes come on top.
constexpr std::uint64_t kMaxAvatarBytes = 10 * 1024 * 1024;
constexpr std::uint64_t kMultipartOverhead = 64 * 1024;

constexpr std::string_view kNotMultipart = "Envie a imagem como formulário (multipart/form-data).";
constexpr std::string_view kNoAvatarField = "Envie a imagem no campo \"avatar\".";
constexpr std::string_view kTooLarge = "A imagem deve ter no máximo 10 MB.";
constexpr std::string_view kNotAnImage = "Selecione um arquivo de imagem (PNG, JPEG, GIF ou WebP).";

struct Refusal {
    int status;
    std::string_view message;
};
using Stored = std::variant<std::string, Refusal>;  // the picture's address, or why it was refused

std::string read_file(const std::filesystem::path& file, std::uint64_t size) {
    std::string bytes(size, '\0');
    std::ifstream in(file, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

asio::awaitable<http::Response> upload(http::RequestContext& context, const PeopleServices& services) {
    const auto boundary = http::multipart_boundary(context.request.header("Content-Type").value_or(""));
    if (!boundary || !context.request.spooled) co_return http::error_response(400, kNotMultipart);
    const auto id = context.user->id;
    const auto base = http::own_base_url(services.public_url, context.request.local, services.port);
    const auto& spooled = *context.request.spooled;
    auto store = [&services, &spooled, &boundary, &base, id]() -> Stored {
        const auto body = read_file(spooled.file(), spooled.size());
        const auto part = http::find_form_field(body, *boundary, "avatar");
        if (!part) return Refusal{400, kNoAvatarField};
        if (part->length > kMaxAvatarBytes) return Refusal{413, kTooLarge};
        const std::string_view picture(body.data() + part->offset, part->length);
        const auto type = sniff_image(picture);
        if (!type) return Refusal{415, kNotAnImage};
        const auto key = services.blobs.put_bytes(picture);
        auto address = base + std::string(kAvatarPath) + key + "." + std::string(type->extension);
        services.accounts.set_avatar(id, address);
        return address;
    };
    auto stored = co_await context.blocking(store);
    if (const auto* refusal = std::get_if<Refusal>(&stored)) {
        co_return http::error_response(refusal->status, refusal->message);
    }
    co_return http::json_response(200,
                                  {{"success", true}, {"data", {{"avatar", std::get<std::string>(stored)}}}});
}

// Pictures are public by address (an <img> sends no token); the address is the picture's content hash, and
// only a picture someone shows now is served: never another stored file by its hash.
asio::awaitable<http::Response> serve(http::RequestContext& context, const PeopleServices& services) {
    const auto& file = context.params.at("file");
    const auto dot = file.rfind('.');
    const auto type = dot == std::string::npos ? std::nullopt : image_type_of_extension(file.substr(dot + 1));
    if (!type) co_return http::error_response(404, http::texts::kNotFound);
    const auto key = file.substr(0, dot);
    auto find = [&services, &key]() -> std::optional<storage::BlobFile> {
        const auto shown = avatar_blob_keys(services.accounts);
        if (std::ranges::find(shown, key) == shown.end()) return std::nullopt;
        return services.blobs.find(key);
    };
    auto blob = co_await context.blocking(find);
    if (!blob) co_return http::error_response(404, http::texts::kNotFound);
    auto response =
        http::file_response(blob->file, blob->size, type->content_type, context.request.header("Range"));
    response.set_header("Cache-Control", "public, max-age=31536000, immutable");
    response.set_header("X-Content-Type-Options", "nosniff");
    co_return response;
}

}  // namespace

void add_avatar_routes(http::Router& router, const PeopleServices& services) {
    router.add({.method = "POST",
                .pattern = "/api/membership/auth/upload-avatar",
                .access = http::Access::signed_in(),
                .handler = [&services](http::RequestContext& context) { return upload(context, services); },
                .body_limit = kMaxAvatarBytes + kMultipartOverhead,
                .body_kind = http::BodyKind::spooled});
    router.add({"GET", std::string(kAvatarPath) + "{file}", http::Access::anyone(),
                [&services](http::RequestContext& context) { return serve(context, services); }});
}

}  // namespace korvel::people
