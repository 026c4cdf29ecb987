/*
 * Generates the bash completion script and the roff sections of the manual page by walking the
 * CLI11 parser's sub-commands, named options and positional arguments. Both outputs use the same
 * helpers for an option's names, whether it takes a value, and its value name. The completion has
 * a value function with one case per value name, and a main function that finds the sub-command
 * word and runs the part completeCommand wrote for it. All manual text is escaped for roff before
 * it is printed.
 */
#include "cli/clidocs.h"

#include <sstream>
#include <vector>

#include "cli/commandline.h"
#include "cli/names.h"
#include "device/address.h"
#include "link/portmap.h"

namespace zcli {
namespace {

// --- what the parser holds --------------------------------------------------------------------

std::vector<const CLI::App*> subcommandsOf(const CLI::App& app) {
    return app.get_subcommands([](const CLI::App*) { return true; });
}

std::vector<const CLI::Option*> namedOptions(const CLI::App& app) {
    // A named option is one with a short or a long name; every other option is a positional
    // argument.
    return app.get_options([](const CLI::Option* o) { return o->nonpositional(); });
}

std::vector<const CLI::Option*> positionals(const CLI::App& app) {
    return app.get_options([](const CLI::Option* o) { return !o->nonpositional(); });
}

bool takesValue(const CLI::Option* o) {
    // A flag expects no items, so its maximum is 0; an option with a value expects at least one.
    return o->get_items_expected_max() > 0;
}

// An argument that takes every word that is left.
bool many(const CLI::Option* argument) {
    // CLI11 gives an argument with no upper count a maximum at least as large as its vector-size
    // constant, so this test catches the arguments that take all remaining words.
    return argument->get_items_expected_max() >= CLI::detail::expected_max_vector_size;
}

// The value's name as the help shows it, without what a check adds after a colon.
std::string valueName(const CLI::Option* o) {
    const std::string name = o->get_type_name();
    // A check's text after a colon is cut off; with no colon, find gives npos and the whole name
    // stays.
    return name.substr(0, name.find(':'));
}

std::vector<std::string> names(const CLI::Option* o) {
    std::vector<std::string> out;
    for (const std::string& s : o->get_snames())
        out.push_back("-" + s);
    for (const std::string& l : o->get_lnames())
        out.push_back("--" + l);
    return out;
}

std::string joined(const std::vector<std::string>& words, const char* separator) {
    std::string out;
    for (const std::string& w : words)
        out += (out.empty() ? "" : separator) + w;
    return out;
}

// --- bash -------------------------------------------------------------------------------------

// A word list in single quotes (none of our words holds a quote).
std::string quoted(const std::vector<std::string>& words) {
    return "'" + joined(words, " ") + "'";
}

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        out.push_back(part);
    return out;
}

// The commands that complete the value named `name` into COMPREPLY; empty when there is nothing
// to offer (a number of milliseconds, say).
std::string valueCompletion(const std::string& name) {
    // Ports are matched against the upper-cased current word (${cur^^}), so "com3" completes to
    // COM3. A word starting with '/', '.' or '~' goes to file completion instead.
    if (name == valuenames::Port) {
        std::vector<std::string> ports;
        for (int n = 1; n <= zlink::PortCount; ++n)
            ports.push_back(zlink::PortName(n));
        // A path is a device path; anything else one of the port list's names, in any case.
        return "if [[ $cur == [/.~]* ]]; then _filedir; else COMPREPLY=($(compgen -W " +
               quoted(ports) + " -- \"${cur^^}\")); fi";
    }
    if (name == valuenames::Address) {
        std::vector<std::string> addresses;
        for (int a = zdevice::FirstUnitAddress; a <= zdevice::LastUnitAddress; ++a)
            addresses.push_back(std::to_string(a));
        return "COMPREPLY=($(compgen -W " + quoted(addresses) + " -- \"$cur\"))";
    }
    if (name == valuenames::File)
        return "_filedir";
    if (name == valuenames::Assignment) {
        std::vector<std::string> assignments;
        for (const ParameterName& p : ParameterNames)
            assignments.push_back(std::string(p.name) + "=");
        // The name up to "=", then the value, which is the operator's to type.
        return "if [[ $cur != *=* ]]; then COMPREPLY=($(compgen -W " + quoted(assignments) +
               " -- \"$cur\")); compopt -o nospace; fi";
    }
    // Any other name containing '|', such as "a|b|c", is split into its choices, which are offered
    // as they stand.
    if (name.find('|') != std::string::npos)
        return "COMPREPLY=($(compgen -W " + quoted(split(name, '|')) + " -- \"$cur\"))";
    // An empty result makes BashCompletion leave this name out of the value function, so the shell
    // offers nothing for it.
    return "";
}

// A word in single quotes for the shell (none of our words holds a quote).
std::string word(const std::string& text) {
    return "'" + text + "'";
}

// The part of the script for one sub-command, or for the program before its sub-command.
void completeCommand(std::ostream& out, const std::string& function, const CLI::App& app,
                     bool top) {
    std::vector<std::string> optionWords;
    std::vector<std::string> valued;
    // optionWords gets every spelling to offer. valued gets the bash patterns of the options that
    // take a value, which are used again to skip their values when arguments are counted.
    for (const CLI::Option* o : namedOptions(app)) {
        for (const std::string& n : names(o))
            optionWords.push_back(n);
        if (takesValue(o))
            valued.push_back(joined(names(o), " | "));
    }
    const std::string indent = "            ";
    // The value of the option before the cursor (or of the --option= under it).
    if (!valued.empty()) {
        // The current word is the value of the previous option, so the value function completes
        // it, and the return keeps options from being offered in place of the value.
        out << indent << "case $prev in\n";
        for (const CLI::Option* o : namedOptions(app)) {
            if (takesValue(o))
                out << indent << "    " << joined(names(o), " | ") << ") " << function << " "
                    << word(valueName(o)) << "; return ;;\n";
        }
        out << indent << "esac\n";
    }
    const std::string offerOptions =
        "COMPREPLY=($(compgen -W " + quoted(optionWords) + " -- \"$cur\"))";
    // Before a sub-command, a word starting with '-' gets the program's options, and any other
    // word gets the sub-command names.
    if (top) {
        std::vector<std::string> commands;
        for (const CLI::App* sub : subcommandsOf(app))
            commands.push_back(sub->get_name());
        out << indent << "if [[ $cur == -* ]]; then\n"
            << indent << "    " << offerOptions << "\n"
            << indent << "else\n"
            << indent << "    COMPREPLY=($(compgen -W " << quoted(commands) << " -- \"$cur\"))\n"
            << indent << "fi\n";
        return;
    }
    const auto args = positionals(app);
    if (args.empty()) {
        out << indent << offerOptions << "\n";
        return;
    }
    // Arguments: which one is under the cursor, counting the words before it that are neither
    // options nor their values.
    out << indent << "if [[ $cur == -* ]]; then\n"
        << indent << "    " << offerOptions << "\n"
        << indent << "    return\n"
        << indent << "fi\n"
        << indent << "local n=0\n"
        << indent << "for ((i = first; i < cword; i++)); do\n"
        << indent << "    case ${words[i]} in\n";
    // A valued option makes the loop skip the next word as well, so in "--port COM1 x" only x
    // counts as an argument.
    if (!valued.empty())
        out << indent << "        " << joined(valued, " | ") << ") ((i++)) ;;\n";
    out << indent << "        -*) ;;\n"
        << indent << "        *) ((n++)) ;;\n"
        << indent << "    esac\n"
        << indent << "done\n"
        << indent << "case $n in\n";
    // first is the count of words taken by earlier arguments. An argument that takes two words
    // claims counts 0 | 1, and the next argument starts at 2.
    int first = 0;
    for (const CLI::Option* a : args) {
        // An argument taking all remaining words matches every count from here on, so the case
        // ends with it and any later argument gets no entry.
        if (many(a)) {
            out << indent << "    *) " << function << " " << word(valueName(a)) << " ;;\n"
                << indent << "esac\n";
            return;
        }
        std::vector<std::string> indices;
        for (int i = first; i < first + a->get_items_expected_max(); ++i)
            indices.push_back(std::to_string(i));
        first += a->get_items_expected_max();
        out << indent << "    " << joined(indices, " | ") << ") " << function << " "
            << word(valueName(a)) << " ;;\n";
    }
    // Past the last argument: nothing but options.
    out << indent << "    *) " << offerOptions << " ;;\n" << indent << "esac\n";
}

// --- manual page ------------------------------------------------------------------------------

// Words as roff prints them: backslashes and minus signs escaped.
std::string escaped(const std::string& text) {
    // In roff, \e prints a backslash and \- a minus sign; a bare '-' prints as a hyphen.
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    return out;
}

std::string bold(const std::string& text) {
    return "\\fB" + escaped(text) + "\\fR";
}

std::string italic(const std::string& text) {
    return "\\fI" + escaped(text) + "\\fR";
}

// Running text: escaped, no line that roff would take for a request, a line feed at the end.
std::string paragraph(const std::string& text) {
    std::string out;
    // Escaping comes before splitting. A line starting with '.' or a quote gets the zero-width \&
    // so that roff prints it rather than reading it as a request.
    for (const std::string& line : split(escaped(text), '\n')) {
        if (!line.empty() && (line[0] == '.' || line[0] == '\''))
            out += "\\&";
        out += line + "\n";
    }
    return out;
}

std::string synopsisOf(const CLI::App& sub, const std::string& program) {
    std::string line = bold(program + " " + sub.get_name());
    for (const CLI::Option* o : namedOptions(sub)) {
        if (o == sub.get_help_ptr())
            continue;
        // names lists short spellings before long ones, so back() gives the last long name when
        // there is one, such as --port rather than -p.
        line += " [" + bold(names(o).back());
        if (takesValue(o))
            line += " " + italic(valueName(o));
        line += "]";
    }
    for (const CLI::Option* a : positionals(sub)) {
        const std::string value = italic(valueName(a)) + (many(a) ? "..." : "");
        // A required argument stands bare and an optional one in brackets, with "..." after one
        // that takes all remaining words.
        line += a->get_required() ? " " + value : " [" + value + "]";
    }
    return line;
}

} // namespace

std::string BashCompletion(const CLI::App& app) {
    const std::string program = app.get_name();
    const std::string function = "_" + program;
    const std::string valueFunction = function + "_value";
    std::vector<std::string> commands;
    for (const CLI::App* sub : subcommandsOf(app))
        commands.push_back(sub->get_name());

    // Every value name of the command line, once, in the order of first use.
    std::vector<std::string> valueNames;
    // A linear scan drops repeats and keeps the order of first use, so each value name gets
    // exactly one case in the value function.
    auto note = [&valueNames](const std::string& name) {
        for (const std::string& n : valueNames)
            if (n == name)
                return;
        valueNames.push_back(name);
    };
    // Values are gathered from the program itself and from each sub-command, with positional
    // arguments included, since get_options has no filter here.
    std::vector<const CLI::App*> apps{&app};
    for (const CLI::App* sub : subcommandsOf(app))
        apps.push_back(sub);
    for (const CLI::App* a : apps) {
        for (const CLI::Option* o : a->get_options())
            if (takesValue(o))
                note(valueName(o));
    }

    std::ostringstream out;
    out << "# bash completion for " << program << "                    -*- shell-script -*-\n"
        << "# Made at build time from " << program
        << "'s own command definitions: not to be edited.\n\n"
        << "# Completes the current word as a value of the kind its name in the help says.\n"
        << valueFunction << "()\n{\n"
        << "    case $1 in\n";
    for (const std::string& name : valueNames) {
        const std::string complete = valueCompletion(name);
        if (!complete.empty())
            out << "        " << word(name) << ")\n            " << complete
                << "\n            ;;\n";
    }
    // With -s, _init_completion splits --option=value into prev and cur, and -n = keeps '=' from
    // breaking words, which assignment completion relies on. The loop stops at the first
    // sub-command name, and first marks where that sub-command's arguments begin.
    out << "    esac\n"
        << "}\n\n"
        << function << "()\n{\n"
        << "    local cur prev words cword split\n"
        << "    _init_completion -s -n = || return\n\n"
        << "    local i command= first=\n"
        << "    for ((i = 1; i < cword; i++)); do\n"
        << "        case ${words[i]} in\n"
        << "            " << joined(commands, " | ") << ")\n"
        << "                command=${words[i]} first=$((i + 1))\n"
        << "                break\n"
        << "                ;;\n"
        << "        esac\n"
        << "    done\n\n"
        << "    case $command in\n"
        << "        '')\n";
    // While no sub-command word is found, command stays empty, and the '' case completes the
    // program's own options and the sub-command names.
    completeCommand(out, valueFunction, app, true);
    out << "            ;;\n";
    for (const CLI::App* sub : subcommandsOf(app)) {
        out << "        " << sub->get_name() << ")\n";
        completeCommand(out, valueFunction, *sub, false);
        out << "            ;;\n";
    }
    out << "    esac\n"
        << "} &&\n"
        << "    complete -F " << function << " " << program << "\n\n"
        << "# ex: filetype=sh\n";
    return out.str();
}

std::string ManualPageSections(const CLI::App& app) {
    const std::string program = app.get_name();
    // .ad l turns off justification so usage lines are not stretched, .br ends each line, and .ad
    // restores adjustment. The bracketed names are the section headings of help2man's include
    // file.
    std::ostringstream out;
    // One line per sub-command, broken where it must be, never stretched.
    out << "[SYNOPSIS]\n.ad l\n"
        << bold(program) << " [" << bold("--help") << " | " << bold("--version") << "]\n.br\n";
    for (const CLI::App* sub : subcommandsOf(app))
        out << synopsisOf(*sub, program) << "\n.br\n";
    out << ".ad\n\n[COMMANDS]\n";
    for (const CLI::App* sub : subcommandsOf(app)) {
        // Each sub-command becomes a .SS subsection with its description, then a .TP tagged
        // paragraph for each argument and for each option except help.
        out << ".SS " << escaped(sub->get_name()) << "\n" << paragraph(sub->get_description());
        for (const CLI::Option* a : positionals(*sub))
            out << ".TP\n" << italic(valueName(a)) << "\n" << paragraph(a->get_description());
        for (const CLI::Option* o : namedOptions(*sub)) {
            if (o == sub->get_help_ptr())
                continue;
            std::vector<std::string> heads;
            for (const std::string& n : names(o))
                heads.push_back(bold(n));
            out << ".TP\n" << joined(heads, ", ");
            if (takesValue(o))
                out << " " << italic(valueName(o));
            out << "\n" << paragraph(o->get_description());
        }
    }
    return out.str();
}

} // namespace zcli
