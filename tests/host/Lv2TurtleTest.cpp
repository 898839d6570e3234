#include "HostTestSupport.h"

#include <set>

namespace
{
// One complaint of sord_validate: the message and the statement it is about, with blank nodes
// (whose labels change from run to run) written as "_".
struct Complaint
{
    juce::String kind; // "error" or "warning"
    juce::String text;
};

juce::String WithoutBlankNode(const juce::String& node)
{
    const auto isBlank = node.startsWithChar('b') && node.length() > 1 && node.substring(1).containsOnly("0123456789");
    return isBlank ? "_" : node;
}

// sord_validate writes "error: <message>" or "warning: <message>", then the subject, predicate
// and object of the statement on indented lines.
std::vector<Complaint> ReadComplaints(const juce::String& report)
{
    std::vector<Complaint> complaints;
    juce::StringArray statement;
    const auto finish = [&] {
        if (!complaints.empty() && !statement.isEmpty())
            complaints.back().text << " | " << statement.joinIntoString(" ");
        statement.clear();
    };

    for (const auto& line : juce::StringArray::fromLines(report))
    {
        for (const juce::String kind : { "error", "warning" })
            if (line.startsWith(kind + ":"))
            {
                finish();
                complaints.push_back({ kind, line.fromFirstOccurrenceOf(":", false, false).trim() });
            }
        if (line.startsWithChar(' ') && line.trim().isNotEmpty())
            statement.add(WithoutBlankNode(line.trim()));
    }
    finish();
    return complaints;
}

// What JUCE 7.0.5's generator writes into every LV2 bundle and the validator objects to:
// - the plug-in's doap:maintainer and doap:release, whose domain doap:Project the validator does
//   not infer for an lv2:Plugin;
// - in ui.ttl, ui:noUserResize listed as extension data (it is a feature) and opts:interface as
//   an optional feature (it is extension data);
// - in manifest.ttl, the default preset's state key <URI:Program>, JUCE's own undeclared property.
std::set<juce::String> JuceGeneratorComplaints(const juce::String& uri)
{
    const juce::String doap = "http://usefulinc.com/ns/doap#";
    const juce::String lv2 = "http://lv2plug.in/ns/lv2core#";
    return {
        "Subject not in domain <" + doap + "Project> | " + uri + " " + doap + "maintainer _",
        "Subject not in domain <" + doap + "Project> | " + uri + " " + doap + "release _",
        "Object not in range <" + lv2 + "ExtensionData> | " + uri + ":UI " + lv2
            + "extensionData http://lv2plug.in/ns/extensions/ui#noUserResize",
        "Object not in range <" + lv2 + "Feature> | " + uri + ":UI " + lv2
            + "optionalFeature http://lv2plug.in/ns/ext/options#interface",
        "Use of undefined property | _ " + uri + ":Program 0",
        "Property <" + uri + ":Program> has no label | _ " + uri + ":Program 0",
    };
}

// The bundle's Turtle checked against the LV2 vocabulary bundles in /usr/lib/lv2.
TEST(HostLv2Turtle, PassesLv2ValidateApartFromJuceGeneratorComplaints)
{
    const auto built = Hosting::BuiltLV2();
    juce::StringArray command{ "lv2_validate" };
    for (const auto* name : { "manifest.ttl", "dsp.ttl", "ui.ttl" })
    {
        const auto ttl = built.bundle.getChildFile(name);
        ASSERT_TRUE(ttl.existsAsFile()) << ttl.getFullPathName();
        command.add(ttl.getFullPathName());
    }

    juce::ChildProcess validator;
    ASSERT_TRUE(validator.start(command)) << "lv2_validate (package lv2-dev) is not installed";
    const auto report = validator.readAllProcessOutput();
    ASSERT_TRUE(validator.waitForProcessToFinish(60000));

    // The summary line counts the errors; reading the same number keeps the parser honest.
    const auto summary = report.fromFirstOccurrenceOf("Found ", false, false);
    ASSERT_TRUE(summary.isNotEmpty()) << report;
    const auto reportedErrors = summary.getIntValue();

    const auto complaints = ReadComplaints(report);
    const auto allowed = JuceGeneratorComplaints(built.lv2Uri);
    int errors = 0;
    for (const auto& complaint : complaints)
    {
        if (complaint.kind != "error")
            continue;
        ++errors;
        EXPECT_EQ(allowed.count(complaint.text), 1u) << "lv2_validate: " << complaint.text;
    }
    EXPECT_EQ(errors, reportedErrors) << report;
}
} // namespace
