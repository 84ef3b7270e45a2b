#pragma once

#include <map>
#include <optional>
#include <string>

// An HTML page from data/server with {{name}} slots. Values are HTML-escaped when filled in;
// {{{name}}} takes a fragment that the server built itself and is inserted as it is.
class PageTemplate {
public:
    // An error text naming the file when it cannot be read.
    std::optional<std::string> LoadFile(const std::string& path);
    void SetText(std::string text) { source = std::move(text); }

    std::string Render(const std::map<std::string, std::string>& values) const;
    const std::string& Text() const { return source; }

    static std::string Escape(const std::string& text);

private:
    std::string source {};
};
