/*
 * Merges a request's query parameters with the fields of its body into one map and decides whether
 * the request must be refused. The body arrives piece by piece through the library's reader, and
 * every piece counts toward `maxBody`, whether it is kept or not. Multipart fields are assembled
 * one part at a time and stored when the next part starts. Other bodies are buffered and parsed
 * only when URL-encoded.
 */
#include "localcloud/cloud/RequestForm.h"

#include <httplib.h>

#include <string>

namespace localcloud {

RequestForm readRequestForm(const httplib::Request& request, const httplib::Response& response,
                            const httplib::ContentReader& reader, std::size_t maxBody) {
    RequestForm form;
    // Query parameters go in first, so a body field with the same key overwrites them.
    for (const auto& [key, value] : request.params) form.parameters[key] = value;

    std::size_t received = 0;
    // Counts every byte the reader hands over, including dropped ones. With maxBody 10 and pieces
    // of 6 and 6, received reaches 12, the second piece is not kept, and the request ends as 413.
    auto within = [&](std::size_t size) {
        received += size;
        return received <= maxBody;
    };

    bool read = false;
    if (request.is_multipart_form_data()) {
        std::string name;
        bool isFile = false;
        std::string value;
        // Stores the part that has been assembled so far. It runs when each new part begins and
        // once after the last one, so an unnamed part or a file part is never stored.
        auto keep = [&] {
            if (!name.empty() && !isFile) form.parameters[name] = value;
        };
        read = reader(
            [&](const httplib::MultipartFormData& part) {
                keep();
                name = part.name;
                // A part that has a content type counts as a file even when it has no filename, so
                // its data is skipped.
                isFile = !part.filename.empty() || !part.content_type.empty();
                value.clear();
                return true;
            },
            [&](const char* data, std::size_t size) {
                if (within(size) && !isFile) value.append(data, size);
                // Returning true even past the limit lets the reader drain the rest of the body
                // instead of stopping partway.
                return true;
            });
        if (read) keep();
    } else {
        std::string body;
        read = reader([&](const char* data, std::size_t size) {
            if (within(size)) body.append(data, size);
            return true;
        });
        // rfind at position 0 is a prefix test, so a type with a suffix such as "; charset=utf-8"
        // is still parsed.
        if (read && request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
            httplib::Params fields;
            httplib::detail::parse_query_text(body, fields);
            for (const auto& [key, value] : fields) form.parameters[key] = value;
        }
    }
    // A declared length above the limit is refused by the library itself, with 413, as it drains
    // the body; a body without a declared length is measured here.
    if (received > maxBody || (!read && response.status == 413)) {
        form.refusal = 413;
    } else if (!read) {
        form.refusal = 400;
    }
    // A refused request carries no fields at all, not even its query parameters.
    if (form.refusal != 0) form.parameters.clear();
    return form;
}

}  // namespace localcloud
