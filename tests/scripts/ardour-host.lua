-- Drives Tarnwell in headless Ardour (ardour7-lua, Dummy backend) for ardour-host.sh.
-- Environment: MODE (preset | pass | automation | reload), FORMAT (VST3 | LV2), OUT (a folder),
-- PRESET (a factory preset's name, for MODE=preset), NOISE (the test noise script's name),
-- SAVED (the folder of the session MODE=automation saved, for MODE=reload).
local mode, format, out = os.getenv("MODE"), os.getenv("FORMAT"), os.getenv("OUT")
local rate = 48000

-- What Ardour 7.3 hands to Lua is kept to the end: freeing an exporter or a track list
-- now and then corrupts its heap (with its own plug-ins as well).
local keep = {}

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
assert(backend, "no Dummy backend")
backend:set_sample_rate(rate)
backend:set_buffer_size(1024)

-- The LV2's parameters are properties; the automation control of the one named.
local function propertyControl(proc, id)
	local automatable = proc:to_automatable()
	for p in automatable:all_automatable_params():iter() do
		local c = automatable:automation_control(p, false)
		if c:name():sub(-#id - 1) == ":" .. id then
			return c
		end
	end
end

-- A saved LV2 automation comes back with the project.
if mode == "reload" then
	local session = load_session(os.getenv("SAVED"), "tarnwell")
	assert(session, "the saved session does not load")
	for route in session:get_routes():iter() do
		for i = 0, 8 do
			local p = route:nth_plugin(i)
			if not p:isnil() and p:display_name() == "Tarnwell" then
				local mix = propertyControl(p, "mix")
				print("reloaded mix automation points: " .. mix:alist():size()
				      .. (mix:automation_state() == ARDOUR.AutoState.Play and ", playing" or ", not playing"))
			end
		end
	end
	print("finished")
	io.stdout:flush()
	collectgarbage()
	close_session()
	return
end

local session = create_session(out .. "/session", "tarnwell", rate)
assert(session, "no session")

local tracks = session:new_audio_track(2, 2, nil, 1, "Pass", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true)
keep[#keep + 1] = tracks
local track = tracks:front()
local noise = ARDOUR.LuaAPI.new_luaproc(session, os.getenv("NOISE"))
assert(not noise:isnil(), "no noise generator")
track:add_processor_by_index(noise, 0, nil, true)
local proc = ARDOUR.LuaAPI.new_plugin(session, "Tarnwell",
                                      format == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3, "")
assert(not proc:isnil(), "Ardour does not find Tarnwell as " .. format)
track:add_processor_by_index(proc, 1, nil, true)
local insert = proc:to_insert()
local plugin = insert:plugin(0)

local function controlValues()
	local values = {}
	for i = 0, plugin:parameter_count() - 1 do
		local value, ok = ARDOUR.LuaAPI.get_plugin_insert_param(insert, i, true)
		if ok then values[#values + 1] = value end
	end
	return values
end


local function export(name)
	local e = session:simple_export()
	keep[#keep + 1] = e
	e:set_name(name)
	e:set_folder(out)
	e:set_range(0, 12 * rate)
	assert(e:set_preset("5f1c7e2a-9d3b-4c61-8a47-0d5a3e7b2c91"), "no export preset")
	assert(e:run_export(), "export failed")
end

if mode == "preset" then
	local before = controlValues()
	local preset = plugin:preset_by_label(os.getenv("PRESET"))
	assert(preset, "no preset " .. os.getenv("PRESET"))
	assert(plugin:load_preset(preset), "load_preset failed")
	local after, changed = controlValues(), 0
	for i = 1, #before do if before[i] ~= after[i] then changed = changed + 1 end end
	print("parameters changed: " .. changed)
	-- The LV2's values are no control ports: they show in what the preset makes of the sound.
	export("preset")
elseif mode == "pass" then
	export("pass")
elseif mode == "automation" then
	if format == "LV2" then
		local count = 0
		for _, id in ipairs({ "angle", "speedBpm", "speedFree", "speedSync", "vol", "pitch", "verb", "input", "mix", "output" }) do
			if propertyControl(proc, id) then count = count + 1 end
		end
		print("automatable parameters: " .. count)
		-- Mix automated from the effect (100 %) to the untouched input (0 %) at 6 s.
		local mix = propertyControl(proc, "mix")
		local list = mix:alist()
		list:add(Temporal.timepos_t(0), 100, false, true)
		list:add(Temporal.timepos_t(6 * rate - 1), 100, false, true)
		list:add(Temporal.timepos_t(6 * rate), 0, false, true)
		mix:set_automation_state(ARDOUR.AutoState.Play)
	else
		-- The VST3 with Mix at 0 % throughout, to compare the LV2's second half with.
		assert(ARDOUR.LuaAPI.set_plugin_insert_param(insert, 8, 0), "cannot set Mix")
	end
	export("automation")
	session:save_state("", false, false, false, false, false)
end

-- Ardour's own teardown may still crash or stall after this line (see above); the
-- checks do not depend on how the process ends once it is printed.
print("finished")
io.stdout:flush()
keep[#keep + 1] = { track, noise, proc, insert, plugin }
collectgarbage()
close_session()
