// Writes BinaryData.h / BinaryData.cpp holding each input file as
// `BinaryData::temp_binary_data_<index>` with its size, all with external linkage.
// Usage: tarnwell_bin2cpp <out-dir> <file|-> ...   ("-" skips an index)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: %s <out-dir> <file|-> ...\n", argv[0]);
        return 2;
    }

    const std::string outDir = argv[1];
    std::ofstream header (outDir + "/BinaryData.h");
    std::ofstream source (outDir + "/BinaryData.cpp", std::ios::binary);

    header << "// Generated at build time from resources/. Do not edit.\n#pragma once\n\nnamespace BinaryData\n{\n";
    source << "// Generated at build time from resources/. Do not edit.\n#include \"BinaryData.h\"\n\nnamespace BinaryData\n{\n";

    for (int i = 2; i < argc; ++i)
    {
        const std::string path = argv[i];
        if (path == "-")
            continue;

        std::ifstream in (path, std::ios::binary);
        if (! in)
        {
            std::fprintf (stderr, "cannot read %s\n", path.c_str());
            return 1;
        }

        const std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (in)), std::istreambuf_iterator<char>());
        const auto name = "temp_binary_data_" + std::to_string (i - 2);

        header << "    extern const char* " << name << ";\n"
               << "    const int " << name << "Size = " << bytes.size() << ";\n";

        source << "    static const unsigned char " << name << "_bytes[] = {";
        for (size_t b = 0; b < bytes.size(); ++b)
        {
            if (b % 32 == 0)
                source << "\n        ";
            source << static_cast<unsigned> (bytes[b]) << ',';
        }
        source << "0 };\n    const char* " << name << " = reinterpret_cast<const char*> (" << name << "_bytes);\n\n";
    }

    header << "}\n";
    source << "}\n";
    return (header && source) ? 0 : 1;
}
