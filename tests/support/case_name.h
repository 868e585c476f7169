// A table case's name as a test name, for the tables of parameterised tests.
#pragma once

#include <cctype>
#include <string>

// Letters, digits and underscores only: every other character of the case's
// `name` becomes an underscore.
struct CaseName {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        std::string name = info.param.name;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    }
};
