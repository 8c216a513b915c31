#include "platform/store/ProgressFile.h"

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/store/Sha256.h"

namespace sl {

std::string ProgressText(const SettingsStore& store) {
    nlohmann::json values = nlohmann::json::object();
    for (const auto& [key, v] : store.All()) {
        if (auto* i = std::get_if<int32_t>(&v))
            values[key] = {{"type", "int"}, {"value", *i}};
        else if (auto* f = std::get_if<float>(&v))
            values[key] = {{"type", "float"}, {"value", double(*f)}};
        else
            values[key] = {{"type", "string"}, {"value", std::get<std::string>(v)}};
    }
    nlohmann::json doc = {{"format", kProgressFormat},
                          {"version", kProgressVersion},
                          {"values", values},
                          {"checksum", "sha256:" + Sha256Hex(values.dump())}};
    return doc.dump(1) + "\n";
}

bool ExportProgress(const SettingsStore& store, const std::string& path, std::string& error) {
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << ProgressText(store);
        out.flush();
        if (!out) {
            error = path + ": cannot be written";
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        error = path + ": cannot be written (" + ec.message() + ")";
        std::filesystem::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace sl
