-- orvunet: the UDP protocol between orvuQ46 (the window and orvuq46-cli) and the devices of
-- the orvunet access-control system, on UDP port 45389. A Wireshark dissector in Lua (5.2).
--
-- Three kinds of frame travel on the port, every integer little-endian:
--   plain     "MMD" + command, identity, payload (replies only), CRC-32
--   secured   "MMDC", identity, sequence number, command (bit 7 set in a reply), payload,
--             the first 8 bytes of an AES-128-CMAC under the session key
--   discovery "MMDO" to every device (identity 0xFFFFFFFF); each device answers with its
--             status reply, which is byte for byte the plain reply to the status query 'O'
-- The CRC-32 is recomputed here (polynomial 0x04C11DB7, most significant bit first, from
-- 0xFFFFFFFF, no final inversion); a signature cannot be, as the key never travels.
--
-- Every field is filterable (orvunet.kind == "secured" && orvunet.cmd == "D"). A frame that
-- cannot be decoded is marked malformed in the expert info; the dissector itself never fails.
--
-- Install: copy this file into ~/.local/lib/wireshark/plugins/ (for one user) or
-- /usr/lib/x86_64-linux-gnu/wireshark/plugins/ (the orvuq46 package puts it there), or load it
-- for one run: tshark -X lua_script:orvunet.lua -r trace.pcap. A simulator on another port:
-- Decode As... UDP port -> ORVUNET, or tshark -d udp.port==PORT,orvunet.

local PORT = 45389

local orvunet = Proto("orvunet", "orvunet device protocol")

-- ---------------------------------------------------------------------------------------------
-- Names the tool uses

local MODE_NAMES = { [0] = "Blokada", [1] = "Konfiguracja", [2] = "Serwis", [3] = "Instalacja" }
local CLASS_LETTERS = "RTZKCKFD???"
local TYPE_NAMES = { [0] = "Czytnik", "Terminal", "Zamek", "Kontroler", "Ctr", "Klawiatura",
                     "Interfejs", "Moduł" }
local COMMANDS = {
  O = "status",             -- Status
  K = "session opening",    -- OpenSession
  S = "keep-alive",         -- KeepAlive
  s = "session close",      -- CloseSession
  D = "device list",        -- ReadCfg, CheckDevList
  C = "passages",           -- ReadCfg
  c = "passages written",   -- WriteCfg
  F = "delete inactive",    -- DelLost
  R = "replace",            -- Replace
}
local ACKNOWLEDGED = { S = true, s = true, c = true, F = true, R = true }
local OUTPUT_SLOTS = { [0] = "Rygiel", "Przypomnienie", "Alarm", "CCTV" }
local INPUT_SLOTS = { [0] = "Przycisk wyjścia", "Czujnik otwarcia", "Czujka alarmowa", "Sabotaż" }
local PASSAGE_TYPES = { [0] = "Otwarte", [1] = "Normalne", [2] = "Bistabilne", [3] = "Astabilne",
                        [4] = "Zablokowane" }
local ACK_NAMES = { [0x06] = "ACK (accepted)", [0x15] = "NAK (refused)" }

local MAX_BUS_DEVICES = 128
local MAX_PASSAGES = 16
local REFS_PER_PASSAGE = 18
local NO_REF = 0xFFFF

-- ---------------------------------------------------------------------------------------------
-- Fields

local f = {
  kind = ProtoField.string("orvunet.kind", "Kind"),
  cmd = ProtoField.string("orvunet.cmd", "Command"),
  reply = ProtoField.bool("orvunet.reply", "Device's reply"),
  id = ProtoField.uint32("orvunet.id", "Identity word", base.HEX),
  device = ProtoField.string("orvunet.device", "Device"),
  type_code = ProtoField.uint16("orvunet.type", "Type code"),
  serial = ProtoField.uint16("orvunet.serial", "Serial number"),
  mode = ProtoField.string("orvunet.mode", "Mode"),
  mode_byte = ProtoField.uint8("orvunet.mode_byte", "Mode byte", base.HEX),
  session = ProtoField.bool("orvunet.session", "Session held", 8, nil, 0x80),
  readable = ProtoField.bool("orvunet.readable", "Configuration readable", 8, nil, 0x02),
  seq = ProtoField.uint16("orvunet.seq", "Sequence number"),
  payload = ProtoField.bytes("orvunet.payload", "Payload"),
  crc = ProtoField.uint32("orvunet.crc", "CRC-32", base.HEX),
  signature = ProtoField.bytes("orvunet.signature", "Signature (CMAC, first 8 bytes)"),
  check = ProtoField.string("orvunet.check", "Check"),
  status_marker = ProtoField.string("orvunet.status.marker", "Valid status marker"),
  seed = ProtoField.bytes("orvunet.seed", "Session seed"),
  ack = ProtoField.uint8("orvunet.ack", "Acknowledgement", base.HEX, ACK_NAMES),
  -- device list (Part of CtrlConfig: deviceCount, devices[i])
  dev_count = ProtoField.uint16("orvunet.deviceCount", "deviceCount"),
  dev = ProtoField.string("orvunet.dev", "Bus device"),
  dev_index = ProtoField.uint8("orvunet.dev.index", "Device index"),
  dev_id = ProtoField.uint32("orvunet.dev.id", "id", base.HEX),
  dev_name = ProtoField.string("orvunet.dev.name", "Name"),
  dev_type = ProtoField.string("orvunet.dev.type", "Type"),
  dev_suffix = ProtoField.uint8("orvunet.dev.suffixNumber", "suffixNumber"),
  dev_state = ProtoField.uint8("orvunet.dev.state", "state", base.HEX),
  dev_state_text = ProtoField.string("orvunet.dev.stateText", "State"),
  dev_inactive = ProtoField.bool("orvunet.dev.inactive", "Inactive", 8, nil, 0x80),
  dev_power = ProtoField.bool("orvunet.dev.power", "Power problems", 8, nil, 0x40),
  dev_tamper = ProtoField.bool("orvunet.dev.tamper", "Tamper", 8, nil, 0x20),
  dev_new = ProtoField.bool("orvunet.dev.new", "New", 8, nil, 0x10),
  dev_outputs = ProtoField.uint8("orvunet.dev.outputCount", "outputCount"),
  dev_inputs = ProtoField.uint8("orvunet.dev.inputCount", "inputCount"),
  dev_readers = ProtoField.uint8("orvunet.dev.readerCount", "readerCount"),
  dev_oc = ProtoField.bool("orvunet.dev.ocOutputs", "ocOutputs"),
  -- passage configuration (passageCount, outRefs, inRefs, rdRefs, params)
  passage_count = ProtoField.uint8("orvunet.passageCount", "passageCount", base.DEC, nil, 0x7F),
  passage_write = ProtoField.bool("orvunet.passages.written", "Written by the tool", 8, nil, 0x80),
  refs_per_passage = ProtoField.uint8("orvunet.passages.refs", "References per passage"),
  passage = ProtoField.uint8("orvunet.passage", "Passage"),
  out_ref = ProtoField.uint16("orvunet.outRef", "outRefs", base.HEX),
  in_ref = ProtoField.uint16("orvunet.inRef", "inRefs", base.HEX),
  rd_ref = ProtoField.uint16("orvunet.rdRef", "rdRefs", base.HEX),
  ref_text = ProtoField.string("orvunet.ref", "Reference"),
  ref_device = ProtoField.uint8("orvunet.ref.device", "Device index"),
  ref_channel = ProtoField.uint8("orvunet.ref.channel", "Channel"),
  ref_nc = ProtoField.bool("orvunet.ref.nc", "NC"),
  params = ProtoField.bytes("orvunet.params", "params"),
  passage_type = ProtoField.string("orvunet.params.type", "Typ przejścia"),
  airlock = ProtoField.int8("orvunet.params.airlock", "Śluza"),
  handle = ProtoField.bool("orvunet.params.handle", "Otwieranie klamką", 8, nil, 0x40),
  full_pulse = ProtoField.bool("orvunet.params.fullPulse", "Pełny impuls rygla", 8, nil, 0x80),
  bolt_pulse = ProtoField.string("orvunet.params.boltPulse", "Impuls otwarcia rygla"),
  open_time = ProtoField.string("orvunet.params.openTime", "Dozwolony czas otwarcia"),
  -- replacement pair
  pair_old = ProtoField.uint8("orvunet.replace.old", "Inactive device index (old)"),
  pair_new = ProtoField.uint8("orvunet.replace.new", "New device index"),
}
local field_list = {}
for _, field in pairs(f) do field_list[#field_list + 1] = field end
orvunet.fields = field_list

local e_malformed = ProtoExpert.new("orvunet.malformed", "Malformed orvunet frame",
                                    expert.group.MALFORMED, expert.severity.ERROR)
local e_bad_check = ProtoExpert.new("orvunet.bad_check", "CRC-32 does not match",
                                    expert.group.CHECKSUM, expert.severity.WARN)
local e_unknown = ProtoExpert.new("orvunet.unknown_command", "Command the tool does not use",
                                  expert.group.UNDECODED, expert.severity.NOTE)
local e_refused = ProtoExpert.new("orvunet.refused", "Command not acknowledged",
                                  expert.group.RESPONSE_CODE, expert.severity.WARN)
orvunet.experts = { e_malformed, e_bad_check, e_unknown, e_refused }

-- ---------------------------------------------------------------------------------------------
-- Helpers

local band, bor, bxor, lshift, rshift = bit32.band, bit32.bor, bit32.bxor, bit32.lshift, bit32.rshift

local CRC_TABLE = {}
for i = 0, 255 do
  local c = lshift(i, 24)
  for _ = 1, 8 do
    if band(c, 0x80000000) ~= 0 then c = bxor(lshift(c, 1), 0x04C11DB7) else c = lshift(c, 1) end
  end
  CRC_TABLE[i] = c
end

local function crc32(bytes)
  local crc = 0xFFFFFFFF
  for i = 1, #bytes do
    crc = bxor(lshift(crc, 8), CRC_TABLE[band(bxor(rshift(crc, 24), bytes:byte(i)), 0xFF)])
  end
  return crc
end

local function le16(tvb, offset) return tvb(offset, 2):le_uint() end
local function le32(tvb, offset) return tvb(offset, 4):le_uint() end

local function type_code(id) return band(rshift(id, 16), 0x3FF) end
local function dev_class(id) return math.floor(type_code(id) / 100) end

-- DevName: class letter, model number (2 digits), serial number (5 digits): K46_00125.
local function dev_name(id)
  local cls = dev_class(id)
  return string.format("%s%02d_%05d", CLASS_LETTERS:sub(cls + 1, cls + 1), type_code(id) % 100,
                       band(id, 0xFFFF))
end

local function type_name(id) return TYPE_NAMES[dev_class(id)] or "Nieznany typ" end

local function mode_name(mode) return MODE_NAMES[band(mode, 3)] end

-- StateText: the most serious condition.
local function state_text(state)
  if band(state, 0x80) ~= 0 then return "(nieaktywny)" end
  if band(state, 0x40) ~= 0 then return "(problemy zasilania)" end
  if band(state, 0x20) ~= 0 then return "(sabotaż)" end
  if band(state, 0x10) ~= 0 then return "(nowy)" end
  return ""
end

local function command_char(code)
  if code >= 0x20 and code < 0x7F then return string.char(code) end
  return string.format("0x%02x", code)
end

local function malformed(tree, why) tree:add_proto_expert_info(e_malformed, why) end

-- The bus device lists seen, by controller address: they name the devices that the passage
-- references point at, as the tool names them (R01_00042:In2).
local known_lists = {}

-- What each "MMDO" reply answered, by frame (decided on the first pass), and the last "MMDO"
-- request each sender made: a status query to one device, or a discovery to all.
local mmdo_reply_kind = {}
local last_mmdo_request = {}

-- ---------------------------------------------------------------------------------------------
-- Payloads

local function add_mode(tree, tvb, offset)
  local mode = tvb(offset, 1):uint()
  local item = tree:add(f.mode_byte, tvb(offset, 1))
  item:add(f.readable, tvb(offset, 1))
  item:add(f.session, tvb(offset, 1))
  tree:add(f.mode, tvb(offset, 1), mode_name(mode))
  return mode
end

-- The 16-byte status block: mode byte at 2, the character "1" at 3.
local function dissect_status(tvb, tree, offset, len)
  if len ~= 16 then
    malformed(tree, "status block of " .. len .. " bytes, not 16")
    return nil
  end
  local mode = add_mode(tree, tvb, offset + 2)
  local marker = tvb(offset + 3, 1):uint()
  local item = tree:add(f.status_marker, tvb(offset + 3, 1), marker == 0x31 and "1" or command_char(marker))
  if marker ~= 0x31 then
    item:add_proto_expert_info(e_malformed, "no \"1\" at byte 3: the tool takes it for no answer")
  end
  return mode
end

local function dissect_devlist(tvb, tree, offset, len, source)
  if len < 2 then
    malformed(tree, "device list shorter than its count")
    return "device list?"
  end
  local count = le16(tvb, offset)
  tree:add_le(f.dev_count, tvb(offset, 2))
  if count > MAX_BUS_DEVICES then
    malformed(tree, "more than " .. MAX_BUS_DEVICES .. " devices: the tool refuses the list")
    return count .. " devices?"
  end
  if len < 2 + 8 * count then
    malformed(tree, "device list of " .. len .. " bytes announces " .. count .. " devices (" ..
              (2 + 8 * count) .. " bytes)")
    return count .. " devices?"
  end
  local ids = {}
  for i = 0, count - 1 do
    local id_at = offset + 2 + 4 * i
    local info_at = offset + 2 + 4 * count + 4 * i
    local id = le32(tvb, id_at)
    ids[i] = id
    local suffix = tvb(info_at, 1):uint()
    local state = tvb(info_at + 1, 1):uint()
    local io = tvb(info_at + 2, 1):uint()
    local inputs = band(tvb(info_at + 3, 1):uint(), 0x0F)
    local outputs = band(io, 0x0F)
    if outputs == 8 then outputs = 1 end
    local readers = band(io, 0x80) ~= 0 and band(rshift(io, 4), 3) or 0
    local empty = rshift(id, 16) == 0xFFFF
    local long_name = empty and "(empty slot)" or
                      string.format("%s/%s%d", dev_name(id),
                                    string.char(65 + band(rshift(id, 26), 3)), suffix)
    local line = empty and long_name or
                 string.format("%s: %s,   %s", type_name(id), long_name, state_text(state))
    local dev = tree:add(f.dev, tvb(id_at, 4), line)
    dev:set_text(string.format("Device %d: %s", i, line))
    dev:add(f.dev_index, i)
    dev:add_le(f.dev_id, tvb(id_at, 4))
    if not empty then
      dev:add(f.dev_name, tvb(id_at, 4), dev_name(id))
      dev:add(f.dev_type, tvb(id_at, 4), type_name(id))
    end
    dev:add(f.dev_suffix, tvb(info_at, 1))
    local st = dev:add(f.dev_state, tvb(info_at + 1, 1))
    st:add(f.dev_inactive, tvb(info_at + 1, 1))
    st:add(f.dev_power, tvb(info_at + 1, 1))
    st:add(f.dev_tamper, tvb(info_at + 1, 1))
    st:add(f.dev_new, tvb(info_at + 1, 1))
    dev:add(f.dev_state_text, tvb(info_at + 1, 1), state_text(state))
    dev:add(f.dev_outputs, tvb(info_at + 2, 1), outputs)
    dev:add(f.dev_readers, tvb(info_at + 2, 1), readers)
    dev:add(f.dev_oc, tvb(info_at + 2, 1), band(io, 0x40) ~= 0)
    dev:add(f.dev_inputs, tvb(info_at + 3, 1), inputs)
  end
  if source then known_lists[source] = ids end
  return count .. " devices"
end

-- IoRefText: the device's name, the label and the channel from 1; "---" when unused. A device
-- index no device list of this capture names is shown as #index.
local function ref_text(ref, label, ids)
  if ref == NO_REF then return "---" end
  local index = band(rshift(ref, 8), 0x7F)
  local channel = band(ref, 0x1F) + 1
  local id = ids and ids[index]
  local name = id and dev_name(id) or ("#" .. index)
  return string.format("%s:%s%d", name, label, channel)
end

local function add_ref(tree, tvb, at, field, slot_name, label, ids)
  local ref = le16(tvb, at)
  local item = tree:add_le(field, tvb(at, 2))
  local nc = ref ~= NO_REF and band(ref, 0x80) ~= 0 and " (NC)" or ""
  item:set_text(string.format("%s: %s%s", slot_name, ref_text(ref, label, ids), nc))
  item:add(f.ref_text, tvb(at, 2), ref_text(ref, label, ids))
  if ref ~= NO_REF then
    item:add(f.ref_device, tvb(at, 2), band(rshift(ref, 8), 0x7F))
    item:add(f.ref_channel, tvb(at, 2), band(ref, 0x1F))
    item:add(f.ref_nc, tvb(at, 2), band(ref, 0x80) ~= 0)
  end
end

local function half_seconds(value)
  return string.format("%.1f s", math.min(value, 127) / 2)
end

local function dissect_passages(tvb, tree, offset, len, ids)
  if len < 2 then
    malformed(tree, "passage configuration shorter than its head")
    return "passages?"
  end
  local first = tvb(offset, 1):uint()
  local count = band(first, 0x7F)
  tree:add(f.passage_count, tvb(offset, 1))
  tree:add(f.passage_write, tvb(offset, 1))
  local refs = tvb(offset + 1, 1):uint()
  tree:add(f.refs_per_passage, tvb(offset + 1, 1))
  if count > MAX_PASSAGES or refs ~= REFS_PER_PASSAGE then
    malformed(tree, string.format("%d passages, %d references each: the tool takes at most %d " ..
                                  "passages of %d", count, refs, MAX_PASSAGES, REFS_PER_PASSAGE))
    return count .. " passages?"
  end
  local needed = 2 + 44 * count
  if len < needed then
    malformed(tree, string.format("passage configuration of %d bytes announces %d passages (%d bytes)",
                                  len, count, needed))
    return count .. " passages?"
  end
  for p = 0, count - 1 do
    local refs_at = offset + 2 + 36 * p
    local params_at = offset + 2 + 36 * count + 8 * p
    local passage = tree:add(f.passage, tvb(refs_at, 36), p + 1)
    passage:set_text(string.format("Passage %d", p + 1))
    for s = 0, 3 do
      add_ref(passage, tvb, refs_at + 2 * s, f.out_ref, OUTPUT_SLOTS[s], "Out", ids)
    end
    for s = 0, 9 do
      add_ref(passage, tvb, refs_at + 8 + 2 * s, f.in_ref,
              INPUT_SLOTS[s] or string.format("Wejście %d", s + 1), "In", ids)
    end
    for s = 0, 3 do
      add_ref(passage, tvb, refs_at + 28 + 2 * s, f.rd_ref, string.format("Czytnik %d", s + 1), "Rd", ids)
    end
    local params = passage:add(f.params, tvb(params_at, 8))
    local ptype = band(tvb(params_at, 1):uint(), 0x0F)
    params:add(f.passage_type, tvb(params_at, 1), PASSAGE_TYPES[ptype] or tostring(ptype))
    local b2 = tvb(params_at + 2, 1):uint()
    local airlock = params:add(f.airlock, tvb(params_at + 2, 1), band(b2, 4) ~= 0 and band(b2, 3) or -1)
    if band(b2, 4) == 0 then airlock:append_text(" (none)") end
    params:add(f.handle, tvb(params_at + 2, 1))
    params:add(f.full_pulse, tvb(params_at + 2, 1))
    params:add(f.bolt_pulse, tvb(params_at + 4, 1), half_seconds(tvb(params_at + 4, 1):uint()))
    params:add(f.open_time, tvb(params_at + 6, 1), half_seconds(tvb(params_at + 6, 1):uint()))
  end
  if len > needed then malformed(tree, (len - needed) .. " bytes after the last passage") end
  return count .. " passages"
end

local function dissect_ack(tvb, tree, offset, len)
  if len ~= 1 then
    malformed(tree, "an acknowledgement is one byte, not " .. len)
    return "acknowledgement?"
  end
  local value = tvb(offset, 1):uint()
  local item = tree:add(f.ack, tvb(offset, 1))
  if value ~= 0x06 then
    item:add_proto_expert_info(e_refused, "the tool takes anything but 0x06 as no acknowledgement")
  end
  return ACK_NAMES[value] and ACK_NAMES[value]:match("^%a+") or string.format("0x%02x", value)
end

-- The payload of command cmd, in a request or a reply. Returns a short summary for the Info
-- column.
local function dissect_payload(tvb, pinfo, tree, cmd, reply, offset, len)
  local source = tostring(pinfo.src)
  local controller = reply and source or tostring(pinfo.dst)
  if not reply then
    if cmd == "c" then return dissect_passages(tvb, tree, offset, len, known_lists[controller]) end
    if cmd == "R" then
      if len ~= 2 then
        malformed(tree, "a replacement pair is two bytes, not " .. len)
        return "pair?"
      end
      tree:add(f.pair_old, tvb(offset, 1))
      tree:add(f.pair_new, tvb(offset + 1, 1))
      return string.format("old %d <- new %d", tvb(offset, 1):uint(), tvb(offset + 1, 1):uint())
    end
    if len > 0 and COMMANDS[cmd] then malformed(tree, "'" .. cmd .. "' carries no payload in a request") end
    return nil
  end
  if cmd == "D" then return dissect_devlist(tvb, tree, offset, len, not pinfo.visited and source) end
  if cmd == "C" then return dissect_passages(tvb, tree, offset, len, known_lists[controller]) end
  if ACKNOWLEDGED[cmd] then return dissect_ack(tvb, tree, offset, len) end
  return nil
end

-- ---------------------------------------------------------------------------------------------
-- Frames

local function add_identity(tree, tvb)
  local id = le32(tvb, 4)
  local item = tree:add_le(f.id, tvb(4, 4))
  if id == 0xFFFFFFFF then
    item:append_text(" (every device)")
    return id, nil
  end
  local name = dev_name(id)
  tree:add(f.device, tvb(4, 4), name)
  item:add(f.type_code, tvb(4, 4), type_code(id))
  item:add(f.serial, tvb(4, 4), band(id, 0xFFFF))
  return id, name
end

local function add_crc(tree, tvb, len)
  local stored = le32(tvb, len - 4)
  local good = crc32(tvb:raw(0, len - 4)) == stored
  local item = tree:add_le(f.crc, tvb(len - 4, 4))
  tree:add(f.check, tvb(len - 4, 4), good and "good" or "bad")
  if not good then item:add_proto_expert_info(e_bad_check) end
  return good
end

-- A "MMDO" reply is a status reply; it answered a discovery unless its receiver's last "MMDO"
-- request was a status query to this very device.
local function mmdo_reply_is_discovery(pinfo, id)
  local number = pinfo.number
  if mmdo_reply_kind[number] == nil then
    local asked = last_mmdo_request[tostring(pinfo.dst) .. ":" .. pinfo.dst_port]
    mmdo_reply_kind[number] = not (asked and asked == id)
  end
  return mmdo_reply_kind[number]
end

local function note_mmdo_request(pinfo, id)
  if pinfo.visited then return end
  last_mmdo_request[tostring(pinfo.src) .. ":" .. pinfo.src_port] = id
end

local function dissect_plain(tvb, pinfo, tree, len, kind_hint)
  local code = tvb(3, 1):uint()
  local cmd = command_char(code)
  if len < 8 then
    malformed(tree, "plain frame of " .. len .. " bytes: shorter than its head")
    return "plain?"
  end
  local reply = len > 12
  local id = le32(tvb, 4)
  local discovery = false
  if cmd == "O" then
    if not reply then
      discovery = id == 0xFFFFFFFF
      note_mmdo_request(pinfo, id)
    else
      discovery = mmdo_reply_is_discovery(pinfo, id)
    end
  end
  local kind = discovery and "discovery" or "plain"
  tree:add(f.kind, tvb(0, 4), kind)
  if not discovery then tree:add(f.cmd, tvb(3, 1), cmd) end
  tree:add(f.reply, tvb(0, len), reply)
  local _, name = add_identity(tree, tvb)
  local what = discovery and "discovery" or ("'" .. cmd .. "' " .. (COMMANDS[cmd] or "unknown command"))
  if not discovery and not COMMANDS[cmd] then tree:add_proto_expert_info(e_unknown) end
  local info = string.format("%s%s %s", name and (name .. " ") or "", what, reply and "reply" or "request")
  if len ~= 12 and len < 16 then
    malformed(tree, "plain frame of " .. len .. " bytes: a request has 12, a reply at least 16")
    return info
  end
  add_crc(tree, tvb, len)
  if not reply then return info end
  local payload_len = len - 12
  local body = tree:add(f.payload, tvb(8, payload_len))
  body:set_text(string.format("Payload (%d bytes)", payload_len))
  if cmd == "O" then
    local mode = dissect_status(tvb, body, 8, payload_len)
    if mode then info = info .. ", " .. mode_name(mode) .. (band(mode, 0x80) ~= 0 and ", session" or "") end
  elseif cmd == "K" then
    if payload_len ~= 16 then
      malformed(body, "session seed of " .. payload_len .. " bytes, not 16: the tool refuses the session")
    else
      body:add(f.seed, tvb(8, 16))
    end
  end
  return info
end

local function dissect_secured(tvb, pinfo, tree, len)
  tree:add(f.kind, tvb(0, 4), "secured")
  if len < 19 then
    malformed(tree, "secured frame of " .. len .. " bytes: shorter than 19")
    return "secured?"
  end
  local code = tvb(10, 1):uint()
  local reply = band(code, 0x80) ~= 0
  local cmd = command_char(band(code, 0x7F))
  tree:add(f.cmd, tvb(10, 1), cmd)
  tree:add(f.reply, tvb(10, 1), reply)
  local _, name = add_identity(tree, tvb)
  local seq = le16(tvb, 8)
  tree:add_le(f.seq, tvb(8, 2))
  if not COMMANDS[cmd] then tree:add_proto_expert_info(e_unknown) end
  local payload_len = len - 19
  local body = tree:add(f.payload, tvb(11, payload_len))
  body:set_text(string.format("Payload (%d bytes)", payload_len))
  local summary = dissect_payload(tvb, pinfo, body, cmd, reply, 11, payload_len)
  tree:add(f.signature, tvb(len - 8, 8))
  tree:add(f.check, tvb(len - 8, 8), "unchecked")
  return string.format("%s'%s' %s %s, seq %d%s", name and (name .. " ") or "", cmd,
                       COMMANDS[cmd] or "unknown command", reply and "reply" or "request", seq,
                       summary and (": " .. summary) or "")
end

function orvunet.dissector(tvb, pinfo, tree)
  local len = tvb:len()
  pinfo.cols.protocol = "orvunet"
  local root = tree:add(orvunet, tvb())
  local info
  if len < 4 or tvb:raw(0, 3) ~= "MMD" then
    malformed(root, "no \"MMD\" tag: not a frame of the protocol")
    info = "not a frame (" .. len .. " bytes)"
  elseif tvb(3, 1):uint() == 0x43 then  -- "MMDC"
    info = dissect_secured(tvb, pinfo, root, len)
  else
    info = dissect_plain(tvb, pinfo, root, len)
  end
  pinfo.cols.info = info
  root:append_text(", " .. info)
  return len
end

DissectorTable.get("udp.port"):add(PORT, orvunet)

function orvunet.init()
  known_lists = {}
  mmdo_reply_kind = {}
  last_mmdo_request = {}
end
