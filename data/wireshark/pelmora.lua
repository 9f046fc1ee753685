-- Wireshark dissector for the serial line of Trelko Vantel and Corlis rewritable-card units, as the
-- Pelmora line monitor captures it (pcapng, link type USER0 = 147, one packet per frame or control
-- byte, interface 0 "to-unit", interface 1 "from-unit").
--
--   tshark -X lua_script:pelmora.lua -r capture.pcapng
--   wireshark -X lua_script:pelmora.lua capture.pcapng   (or copy it to ~/.local/lib/wireshark/plugins/)

local proto = Proto("pelmora", "Pelmora card unit line")

local commands = {
    [0x21] = "First Track Read",
    [0x22] = "Second Track Read",
    [0x23] = "Third Track Read",
    [0x25] = "First Track Read (status with no card)",
    [0x26] = "Second Track Read (status with no card)",
    [0x27] = "Third Track Read (status with no card)",
    [0x29] = "First Track Buffer Read",
    [0x2A] = "Second Track Buffer Read",
    [0x2B] = "Third Track Buffer Read",
    [0x31] = "Magnetic Stripe Write - Idle Command",
    [0x32] = "Magnetic Stripe Write - Idle (status with no card)",
    [0x35] = "First Track Data Set (Reverse 7-bit)",
    [0x36] = "Second Track Data Set (Reverse 7-bit)",
    [0x37] = "Third Track Data Set (Reverse 7-bit)",
    [0x38] = "First Track Data Set (7-bit)",
    [0x39] = "Second Track Data Set (7-bit)",
    [0x3A] = "Third Track Data Set (7-bit)",
    [0x3B] = "First Track Data Set",
    [0x3C] = "Second Track Data Set",
    [0x3D] = "Third Track Data Set",
    [0x40] = "Print expansion buffer clear",
    [0x41] = "Print Data Setting",
    [0x42] = "Internal Image Data 1 Expand",
    [0x43] = "External Image data Expand (Line Mode)",
    [0x44] = "2-Byte External Character Font register",
    [0x45] = "1Byte Exteranl Character Font register",
    [0x46] = "Erase + Print -> Discharge",
    [0x47] = "Print -> Discharge",
    [0x48] = "Erase -> Discharge",
    [0x49] = "Buffer Clear",
    [0x4D] = "External Image data Expand(BlockMode)",
    [0x4E] = "Barcode data setting command",
    [0x50] = "Card Discharge",
    [0x51] = "Card Rear Side Idle",
    [0x52] = "Cleaning",
    [0x53] = "Card Front Side Idle",
    [0x54] = "Card Insertion Wait Status Cancel",
    [0x55] = "Card Removal Wait Status Cancel",
    [0x58] = "ROM Version Request",
    [0x59] = "Status Request",
    [0x5A] = "LED, Buzzer Control",
    [0x5B] = "Cleaning button Enable/Disable",
    [0x5F] = "Reset",
    [0x91] = "Various Setting",
    [0x95] = "Card Transport Count Request",
    [0x96] = "Print Count Request",
}

local status_texts = {
    [0x20] = "20h: Normal Status", [0x22] = "22h: No targeted Card",
    [0x23] = "23h: No magnetic stripe or other error", [0x31] = "31h: Parity Error",
    [0x32] = "32h: No Start code or End code", [0x33] = "33h: LRC Error",
    [0x34] = "34h: Erroneous character", [0x37] = "37h: Magnetic Stripe writing error",
    [0x38] = "38h: Card jam", [0x40] = "40h: Cover open", [0x41] = "41h: Invalid command",
    [0x42] = "42h: CAM motor error", [0x43] = "43h: Erase head temperature error",
    [0x45] = "45h: EEPROM error", [0x4C] = "4Ch: Non-Compatible BMP file data",
    [0x51] = "51h: Expansion buffer overflow error",
}

local answer_labels = {
    [0x21] = "First Track: ", [0x25] = "First Track: ", [0x22] = "Second Track: ",
    [0x26] = "Second Track: ", [0x23] = "Third Track: ", [0x27] = "Third Track: ",
    [0x29] = "First Track Buffer: ", [0x2A] = "Second Track Buffer: ", [0x2B] = "Third Track Buffer: ",
    [0x58] = "ROM Version: ", [0x59] = "Status Request: ", [0x95] = "Transport Count: ",
    [0x96] = "Print Count: ",
}

-- The data of a request: comma-separated fields (the last one takes the rest), or fixed widths.
local track_data = { "Write data string" }
local discharge = { "Discharge method specification" }
local request_fields = {
    [0x31] = { "Write track specification" }, [0x32] = { "Write track specification" },
    [0x35] = track_data, [0x36] = track_data, [0x37] = track_data, [0x38] = track_data,
    [0x39] = track_data, [0x3A] = track_data, [0x3B] = track_data, [0x3C] = track_data,
    [0x3D] = track_data,
    [0x41] = { sep = true, "Data arrangement", "X coordinate", "Y coordinate", "Print data string" },
    [0x42] = { sep = true, "Data arrangement", "X coordinate", "Y coordinate",
               "Internal image number" },
    [0x43] = { sep = true, "X coordinate", "Y coordinate", "Expansion image data" },
    [0x4D] = { sep = true, "X coordinate", "Y coordinate", "Image data length", "Expansion image data" },
    [0x44] = { sep = true, "Font size specification", "External character registration number",
               "External font data" },
    [0x45] = { sep = true, "Font size specification", "External character registration number",
               "External font data" },
    [0x46] = discharge, [0x47] = discharge, [0x48] = discharge, [0x50] = discharge,
    [0x4E] = { sep = true, "Y start", "Y end", "Barcode type", "Barcode data" },
    [0x5A] = { widths = { 1, 1, 1 }, "Buzzer", "LED colour", "LED operation" },
    [0x5B] = { "Enable/Disable parameter" },
    [0x91] = { "Setting type and setting parameter" }, -- typed as one text; the unit gives it its structure
}

local kinds = { [0] = "request", [1] = "answer", [2] = "ack", [3] = "resend", [4] = "reject", [5] = "garbage" }

local f = {
    direction = ProtoField.string("pelmora.dir", "Direction"),
    kind = ProtoField.string("pelmora.kind", "Kind"),
    command = ProtoField.uint8("pelmora.command", "Command", base.HEX, commands),
    name = ProtoField.string("pelmora.name", "Command name"),
    status = ProtoField.uint8("pelmora.status", "Status", base.HEX),
    status_text = ProtoField.string("pelmora.status_text", "Status text"),
    data = ProtoField.bytes("pelmora.data", "Data"),
    data_text = ProtoField.string("pelmora.data_text", "Data as text"),
    field = ProtoField.string("pelmora.field", "Field"),
    decoded = ProtoField.string("pelmora.decoded", "Decoded line"),
    bcc = ProtoField.uint8("pelmora.bcc", "BCC", base.HEX),
    bcc_verdict = ProtoField.string("pelmora.bcc_verdict", "BCC verdict"),
    request_in = ProtoField.framenum("pelmora.request_in", "Request in frame", base.NONE,
                                     frametype.REQUEST),
    response_in = ProtoField.framenum("pelmora.response_in", "Answer in frame", base.NONE,
                                      frametype.RESPONSE),
    time = ProtoField.double("pelmora.time", "Time since request (s)"),
}
proto.fields = { f.direction, f.kind, f.command, f.name, f.status, f.status_text, f.data, f.data_text,
                 f.field, f.decoded, f.bcc, f.bcc_verdict, f.request_in, f.response_in, f.time }

local e_bad_bcc = ProtoExpert.new("pelmora.bcc.bad", "Wrong block check", expert.group.CHECKSUM,
                                  expert.severity.ERROR)
local e_cut = ProtoExpert.new("pelmora.cut", "Frame without ETX and block check", expert.group.MALFORMED,
                              expert.severity.WARN)
local e_garbage = ProtoExpert.new("pelmora.garbage", "Bytes outside a frame", expert.group.PROTOCOL,
                                  expert.severity.WARN)
proto.experts = { e_bad_bcc, e_cut, e_garbage }

local interface_id = Field.new("frame.interface_id")
local flags_direction = Field.new("frame.packet_flags_direction")

-- Pairing, made on the first pass in frame order: answer or control byte -> request, request -> answer.
local request_of = {}
local answer_of = {}
local pending = {} -- { frame, command, time }
local faulty = nil -- the newest request with a wrong block check or cut off

function proto.init()
    request_of = {}
    answer_of = {}
    pending = {}
    faulty = nil
end

local function to_unit()
    local id = interface_id()
    if id then
        return id.value == 0
    end
    local d = flags_direction()
    return d ~= nil and d.value == 2
end

-- The unit's text is read as the console reads it by default, in Windows-1252: 80h to 9Fh through
-- this table (the five bytes it leaves out are shown as control bytes are), A0h and above as Latin-1.
local cp1252_high = {
    [0x80] = 0x20AC, [0x82] = 0x201A, [0x83] = 0x0192, [0x84] = 0x201E, [0x85] = 0x2026,
    [0x86] = 0x2020, [0x87] = 0x2021, [0x88] = 0x02C6, [0x89] = 0x2030, [0x8A] = 0x0160,
    [0x8B] = 0x2039, [0x8C] = 0x0152, [0x8E] = 0x017D, [0x91] = 0x2018, [0x92] = 0x2019,
    [0x93] = 0x201C, [0x94] = 0x201D, [0x95] = 0x2022, [0x96] = 0x2013, [0x97] = 0x2014,
    [0x98] = 0x02DC, [0x99] = 0x2122, [0x9A] = 0x0161, [0x9B] = 0x203A, [0x9C] = 0x0153,
    [0x9E] = 0x017E, [0x9F] = 0x0178,
}

local function utf8_char(cp)
    if cp < 0x800 then
        return string.char(0xC0 + math.floor(cp / 64), 0x80 + cp % 64)
    end
    return string.char(0xE0 + math.floor(cp / 4096), 0x80 + math.floor(cp / 64) % 64, 0x80 + cp % 64)
end

local function printable(tvb)
    local s = {}
    for i = 0, tvb:len() - 1 do
        local b = tvb(i, 1):uint()
        local cp = b >= 0xA0 and b or cp1252_high[b]
        if b >= 0x20 and b < 0x7F then
            s[#s + 1] = string.char(b)
        elseif cp then
            s[#s + 1] = utf8_char(cp)
        else
            s[#s + 1] = string.format("<%02X>", b)
        end
    end
    return table.concat(s)
end

local function add_fields(tree, command, data)
    local layout = request_fields[command]
    if not layout or data:len() == 0 then
        return
    end
    local pos, n = 0, data:len()
    for i, label in ipairs(layout) do
        if pos >= n then
            break
        end
        local len = n - pos
        if layout.widths then
            len = math.min(layout.widths[i] or len, len)
        elseif layout.sep and i < #layout then
            local stop = pos
            while stop < n and data(stop, 1):uint() ~= 0x2C do
                stop = stop + 1
            end
            len = stop - pos
        end
        local value = len > 0 and printable(data(pos, len)) or ""
        if len > 0 then
            tree:add(f.field, data(pos, len), label .. ": " .. value)
        end
        pos = pos + len
        if layout.sep and i < #layout then
            pos = pos + 1 -- the comma
        end
    end
end

function proto.dissector(tvb, pinfo, root)
    local n = tvb:len()
    if n == 0 then
        return 0
    end
    pinfo.cols.protocol = "PELMORA"
    local host = to_unit()
    local tree = root:add(proto, tvb(), "Pelmora card unit line")
    tree:add(f.direction, host and "to-unit" or "from-unit")
    local first = tvb(0, 1):uint()
    local kind
    if first == 0x02 then
        kind = host and 0 or 1
    elseif n == 1 and first == 0x06 then
        kind = 2
    elseif n == 1 and first == 0x15 then
        kind = 3
    elseif n == 1 and first == 0x10 then
        kind = 4
    else
        kind = 5
    end
    tree:add(f.kind, kinds[kind])
    local t = pinfo.abs_ts

    if kind == 5 then
        tree:add_proto_expert_info(e_garbage)
        pinfo.cols.info = "Garbage, " .. n .. " bytes"
        return n
    end

    if kind >= 2 then
        local text = ({ [2] = "ACK", [3] = "15h: Resend Request", [4] = "10h: Reject Response" })[kind]
        local p = pending[#pending]
        -- A resend or reject of a request that came wrong answers that one, not an older one waiting.
        if faulty and (not p or faulty.frame > p.frame) then
            p = nil
            if not pinfo.visited and not host then
                request_of[pinfo.number] = faulty
                if kind == 4 then
                    answer_of[faulty.frame] = pinfo.number
                end
            end
        end
        if not pinfo.visited and not host and p then
            request_of[pinfo.number] = p
            if kind == 4 then
                table.remove(pending)
                answer_of[p.frame] = pinfo.number
            end
        end
        local p = request_of[pinfo.number]
        if p then
            tree:add(f.command, p.command)
            tree:add(f.name, commands[p.command] or "unknown command")
            tree:add(f.request_in, p.frame)
            tree:add(f.time, t - p.time)
            text = text .. string.format(" (%02Xh %s)", p.command, commands[p.command] or "")
        end
        pinfo.cols.info = text
        return n
    end

    -- A frame: STX, command, [status,] data, ETX, BCC.
    local command = n >= 2 and tvb(1, 1):uint() or nil
    local ended = n >= 4 and tvb(n - 2, 1):uint() == 0x03
    local xor = 0
    for i = 1, n - 1 do
        xor = bit.bxor(xor, tvb(i, 1):uint())
    end
    local verdict = not ended and "missing" or (xor == 0 and "ok" or "bad")
    if command then
        tree:add(f.command, tvb(1, 1))
        tree:add(f.name, commands[command] or "unknown command")
    end
    local data_start, data_end = 2, ended and n - 2 or n
    local status
    if kind == 1 and n >= 3 then
        status = tvb(2, 1):uint()
        tree:add(f.status, tvb(2, 1))
        tree:add(f.status_text, tvb(2, 1), status_texts[status] or "Unknown response")
        data_start = 3
    end
    local data = data_end > data_start and tvb(data_start, data_end - data_start):tvb() or ByteArray.new():tvb()
    if data:len() > 0 then
        local d = tree:add(f.data, tvb(data_start, data_end - data_start))
        d:add(f.data_text, tvb(data_start, data_end - data_start), printable(data))
        if kind == 0 then
            add_fields(d, command, data)
        end
    end
    if ended then
        tree:add(f.bcc, tvb(n - 1, 1))
    end
    local v = tree:add(f.bcc_verdict, verdict)
    if verdict == "bad" then
        v:add_proto_expert_info(e_bad_bcc)
    elseif verdict == "missing" then
        v:add_proto_expert_info(e_cut)
    end

    local info = string.format("%s %02Xh %s", kind == 0 and "Request" or "Answer", command or 0,
                               commands[command] or "")
    if kind == 0 then
        if not pinfo.visited and verdict == "ok" then
            pending[#pending + 1] = { frame = pinfo.number, command = command, time = t }
            if #pending > 16 then
                table.remove(pending, 1)
            end
        elseif not pinfo.visited then
            faulty = { frame = pinfo.number, command = command or 0, time = t }
        end
        if answer_of[pinfo.number] then
            tree:add(f.response_in, answer_of[pinfo.number])
        end
    else
        if not pinfo.visited then
            for i = #pending, 1, -1 do
                if pending[i].command == command then
                    request_of[pinfo.number] = pending[i]
                    -- A resent request is the same one again: every copy is answered.
                    for k = #pending, 1, -1 do
                        if pending[k].command == command then
                            answer_of[pending[k].frame] = pinfo.number
                            if verdict == "ok" then
                                table.remove(pending, k)
                            end
                        end
                    end
                    break
                end
            end
        end
        local p = request_of[pinfo.number]
        if p then
            tree:add(f.request_in, p.frame)
            tree:add(f.time, t - p.time)
        end
        if verdict == "ok" and status then
            local label = answer_labels[command] or ""
            local line = label
            if not (status == 0x20 and label ~= "") then
                line = line .. (status_texts[status] or "Unknown response")
            end
            if status ~= 0x22 then
                line = line .. printable(data)
            end
            tree:add(f.decoded, line)
            info = info .. ": " .. line
        elseif status then
            info = info .. ": " .. (status_texts[status] or "Unknown response")
        end
    end
    if verdict ~= "ok" then
        info = info .. " [BCC " .. verdict .. "]"
    end
    pinfo.cols.info = info
    return n
end

DissectorTable.get("wtap_encap"):add(wtap_encaps.USER0, proto)
