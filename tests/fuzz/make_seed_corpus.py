#!/usr/bin/python3
"""Writes the fuzzers' seed inputs into corpus/state and corpus/rotator (see the fuzzers' sources
for the input layouts). Inputs that once found a fault are kept beside these, under names of
their own."""

import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent
MAGIC = 0x21324356


def state_block(text, magic=MAGIC, length=None):
    body = text.encode("utf-8")
    return struct.pack("<Ii", magic, len(body) if length is None else length) + body + b"\0"


def element(tag="SORROWMILL_XML", **values):
    attributes = "".join(f' {name}="{value}"' for name, value in values.items())
    return f"<{tag}{attributes}/>"


DEFAULTS = dict(Tooth="0", Cage="16", Aether="455", Focus="1", Aspect="1")

STATES = {
    "defaults": state_block(element(**DEFAULTS)),
    "settings": state_block(element(Tooth="-20.300003051757812", Cage="7", Aether="1234.5", Focus="0.30000001192092895508", Aspect="1.75")),
    "edges_high": state_block(element(Tooth="135", Cage="64", Aether="8008", Focus="2", Aspect="2")),
    "edges_low": state_block(element(Tooth="-135", Cage="1", Aether="455", Focus="0", Aspect="0")),
    "far_outside": state_block(element(Tooth="1e30", Cage="-1e30", Aether="-1e30", Focus="1e30", Aspect="-1e30")),
    "not_finite": state_block(element(Tooth="nan", Cage="inf", Aether="-inf", Focus="1e999", Aspect="NaN")),
    "lower_case_tag": state_block(element("sorrowmill_xml", **DEFAULTS)),
    "missing_attributes": state_block(element()),
    "other_tag": state_block(element("OTHER", **DEFAULTS)),
    "long_length": state_block(element(**DEFAULTS), length=1 << 30),
    "negative_length": state_block(element(**DEFAULTS), length=-3),
    "truncated": state_block(element(**DEFAULTS))[:40],
    "declaration": state_block('<?xml version="1.0" encoding="UTF-8"?>\n' + element(**DEFAULTS)),
    "children": state_block('<SORROWMILL_XML Tooth="3" Cage="2"><X a="1"/>text</SORROWMILL_XML>'),
    "doctype": state_block('<!DOCTYPE x [<!ENTITY e "5">]>' + element(Tooth="&e;", Cage="2")),
    "cdata": state_block('<SORROWMILL_XML Tooth="3" Cage="2"><![CDATA[<X/>]]></SORROWMILL_XML>'),
    "comment": state_block('<!-- host -->' + element(**DEFAULTS)),
    "references": state_block(element(Tooth="&#45;7&amp;", Cage="&#x33;", Aether="5000&lt;&gt;&quot;&apos;", Focus="1&#10;", Aspect="0&#x2E;5")),
    "markup_inside": state_block('<SORROWMILL_XML Tooth="3" Note="a>b"><![CDATA[<a>]]><!-- <b> --><?pi <c>?><a><b/></a></SORROWMILL_XML>'),
    "eight_levels": state_block('<SORROWMILL_XML Tooth="3">' + "<a>" * 7 + "</a>" * 7 + "</SORROWMILL_XML>"),
    "siblings": state_block('<SORROWMILL_XML Tooth="3">' + "<a/>" * 700 + "</SORROWMILL_XML>"),
    "after_zero_byte": state_block(element(**DEFAULTS) + '\0<a> Cage="9"'),
    # Well-formed text that JUCE's reader reads otherwise than XML prescribes.
    "tab_in_value": state_block(element(Tooth="\t5", Cage="2\r\n")),
    "long_reference": state_block(element(Tooth="&#x000000035;", Cage="&#0000000000053;")),
    "byte_order_mark": state_block("\ufeff" + element(**DEFAULTS)),
    # Numbers in the forms a reader may stumble on: halfway between two doubles and just past it,
    # long digit runs, signs, white space, exponents without digits, hexadecimal.
    "halfway_digits": state_block(element(Tooth="9007199254740993", Cage="48.000001907348636365213678800500929355621337890625001",
                                          Aether="5000.00024414062545474735088646411895751953125",
                                          Focus="1.00000000000000011102230246251565404236316680908203125001",
                                          Aspect="1.00000005960464488641292746251565404236316680908203125")),
    "long_digit_runs": state_block(element(Tooth="1" + "0" * 400 + "e-398", Cage="0." + "0" * 300 + "3e301",
                                           Aether="5" + "0" * 200 + "e-197", Focus=".5", Aspect="5.e-1")),
    "number_forms": state_block(element(Tooth="+7", Cage="&#9;&#10; 3", Aether="5e3e4", Focus="1e", Aspect="0x1p-1")),
    "beyond_ascii": state_block('<!-- \u00e9 --><SORROWMILL_XML Note="\u00e9" Tooth="\u00a07" Cage="\u30003">\u2003</SORROWMILL_XML>'),
}

# Blocks that once got past the screen in front of JUCE's reader, or were wrongly kept from it.
FAULTS = {
    # A character reference with no digit before the zero byte: JUCE's reader stepped over it.
    "reference_cut_by_zero_byte": struct.pack("<Ii", MAGIC, 34) + b'<SORROWMILL_XML Tooth="7" X="&#x\0\xc3',
    "setting_after_zero_byte": state_block('<SORROWMILL_XML Tooth="7" P="&#x\0" Cage="3"/>'),
    # Markup in the start tag that hides a quote, then nesting past the limit.
    "comment_in_start_tag": state_block('<SORROWMILL_XML <!-- " --> Tooth="7" Cage="3">' + "<a>" * 9 + "</a>" * 9 + "</SORROWMILL_XML>"),
    "instruction_in_start_tag": state_block('<SORROWMILL_XML <?q "?> Tooth="7">' + "<a>" * 9 + "</a>" * 9 + "</SORROWMILL_XML>"),
    "cdata_in_start_tag": state_block('<SORROWMILL_XML <![CDATA[ " ]]> Tooth="7">' + "<a>" * 9 + "</SORROWMILL_XML>"),
    "reference_in_start_tag": state_block('<SORROWMILL_XML &#34; Tooth="7">' + "<a>" * 9 + "</SORROWMILL_XML>"),
    # A length that cuts the text, and an unquoted value: partly applied.
    "cut_by_length": state_block(element(Tooth="7", Cage="3", Aether="500"), length=26),
    "unquoted_value": state_block('<SORROWMILL_XML Tooth="7" Cage=3 Aether="500"/>'),
    # An exponent whose digits JUCE's number reader adds up past what an int holds.
    "exponent_past_int": state_block(element(Tooth="1e4294967297", Cage="1e-99999999999999999999")),
    # Text after a processing instruction inside the element: JUCE's reader never finished.
    "instruction_then_text": state_block('<SORROWMILL_XML Tooth="3"><?pi <c>?>text</SORROWMILL_XML>'),
    # A comment opened by <!--> whose text held tags: refused although well-formed.
    "comment_opened_by_short_marker": state_block("<!--> " + "<a>" * 9 + " -->" + element(**DEFAULTS)),
    # Numbers that JUCE's number reader, keeping 18 digits and an exponent of three, read wrongly.
    "integer_of_1018_digits": state_block(element(Tooth="9" * 1018, Cage="-" + "9" * 1018)),
    "zero_with_large_exponent": state_block(element(Tooth="0e310", Cage="0.0e400")),
    "long_fraction_with_exponent": state_block(element(Tooth="0." + "0" * 20 + "1e30")),
    # Read otherwise in a UTF-8 locale than in the C locale.
    "name_beyond_ascii": state_block('<SORROWMILL_XML \u00e9="1" Tooth="7" Cage="3"/>'),
    "em_space_before_digit": state_block(element(Tooth="\u20037")),
}

# Blocks longer than any state the plug-in writes, each seeded with one configuration only: an
# element nested 30,000 deep (210 KB, once enough to overflow the stack in JUCE's XML reader), and
# a plain element stretched past the longest block a restore reads.
LARGE_STATES = {
    "nested_30000": state_block('<SORROWMILL_XML Tooth="3">' + "<a>" * 30000 + "</a>" * 30000 + "</SORROWMILL_XML>"),
    "nested_64": state_block('<SORROWMILL_XML Tooth="3">' + "<a>" * 64 + "</a>" * 64 + "</SORROWMILL_XML>"),
    "overlong": state_block(element(Tooth="3", Cage="2", Extra="x" * 5000)),
}

# The first byte picks the sample rate (low two bits) and the block size (next three bits).
STATE_CONFIGS = [0x00, 0x0D, 0x16, 0x1F, 0x0A]


def rotator_input(rate_index, level_index, records):
    data = bytes([rate_index, level_index])
    for length, value in records:
        data += struct.pack("<Hf", length, value)
    return data


ROTATORS = {
    "plain": rotator_input(2, 4, [(512, 1.0), (512, 16.0)] * 12),
    "turning": rotator_input(3, 5, [(1024, 4.0), (1024, 64.0), (700, 0.25), (900, 1.5)] * 6),
    "negative_ratio": rotator_input(2, 4, [(4096, -0.25), (4096, 7.0)] * 3),
    "long_blocks": rotator_input(4, 3, [(60000, 2.0), (40000, 3.0)]),
    "tiny_blocks": rotator_input(0, 6, [(1, 0.5), (7, 0.5), (0, 1.5), (3, 33.0)] * 40),
    "wild_values": rotator_input(5, 7, [(2048, float("nan")), (2048, float("inf")), (2048, -1e30), (2048, -5.0),
                                        (2048, 1e30), (2048, 0.0)]),
    "low_rates": rotator_input(6, 4, [(8192, 1.0), (8192, 16.0)] * 2) ,
}


def main():
    for name, block in STATES.items():
        for config in STATE_CONFIGS:
            (HERE / "corpus" / "state" / f"seed_{name}_{config:02x}").write_bytes(bytes([config]) + block)
    for name, block in FAULTS.items():
        (HERE / "corpus" / "state" / f"fault_{name}").write_bytes(bytes([STATE_CONFIGS[0]]) + block)
    for name, block in LARGE_STATES.items():
        (HERE / "corpus" / "state" / f"seed_{name}_{STATE_CONFIGS[0]:02x}").write_bytes(bytes([STATE_CONFIGS[0]]) + block)
    for name, data in ROTATORS.items():
        (HERE / "corpus" / "rotator" / f"seed_{name}").write_bytes(data)


if __name__ == "__main__":
    main()
